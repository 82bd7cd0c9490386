// The end date chosen in the custom repeat dialog is announced in the words of the form it edits.
import { mount } from '@vue/test-utils';
import { afterEach, expect, test } from 'vitest';
import { defaultRepeatRule } from '../repeat-rule';
import CustomRepeatDialog from './CustomRepeatDialog.vue';
import TimePickerPopover from './TimePickerPopover.vue';

afterEach(() => {
  document.body.innerHTML = '';
});

test.each([
  ['a board task', false, '结束日期已更新为 2027-01-31'],
  ['a draft card', true, '结束日期已更新'],
])('choosing an end date for %s', async (_case, draft, notice) => {
  const rule = { ...defaultRepeatRule(new Date(2026, 11, 16)), endMode: 'date' as const, endDate: '2026-12-31' };
  const dialog = mount(CustomRepeatDialog, { props: { kind: 'custom', rule, draft }, attachTo: document.body });
  await dialog.get('[data-action="end-date"]').trigger('click');
  dialog.getComponent(TimePickerPopover).vm.$emit('pick', { date: '2027-01-31' });
  await dialog.vm.$nextTick();
  expect(dialog.emitted('notice')).toEqual([['success', notice]]);
  expect(dialog.get('[data-action="end-date"]').text()).toBe('2027-01-31');
  dialog.unmount();
});
