import { describe, expect, it } from 'vitest';
import { applyServiceSettings, defaultServiceSettings, serviceSettingsOf } from './service-settings';
import { defaultSettings, loadSettingsRecord, withMemorySwitch, type SettingsRecord } from './settings-record';

describe('loading the stored settings record', () => {
  it.each([
    ['"none" lead time shows as the due reminder', { notifications: { defaultLeadTime: 'none' } }, (r: SettingsRecord): unknown => r.notifications.defaultLeadTime, 'due'],
    ['a lead time in minutes becomes its option', { notifications: { defaultLeadTime: 1440 } }, (r: SettingsRecord): unknown => r.notifications.defaultLeadTime, '1day'],
    ['an option name is kept', { notifications: { defaultLeadTime: 'today-18' } }, (r: SettingsRecord): unknown => r.notifications.defaultLeadTime, 'today-18'],
    ['"clear" tone is read as ding', { notifications: { soundTone: 'clear' } }, (r: SettingsRecord): unknown => r.notifications.soundTone, 'ding'],
    ['an unknown tone is the default', { notifications: { soundTone: 'bells' } }, (r: SettingsRecord): unknown => r.notifications.soundTone, 'default'],
    ['sound follows the tone, not the stored flag', { notifications: { soundTone: 'silent', sound: true } }, (r: SettingsRecord): unknown => r.notifications.sound, false],
    ['language is forced', { preferences: { language: 'en' } }, (r: SettingsRecord): unknown => r.preferences.language, 'zh_cn'],
    ['time zone is forced', { preferences: { timezone: 'UTC' } }, (r: SettingsRecord): unknown => r.preferences.timezone, 'Asia/Shanghai'],
    ['an 18:00–09:00 segment becomes 18:00–18:30', { preferences: { workHours: { days: ['1'], segments: [{ start: '18:00', end: '09:00' }] } } }, (r: SettingsRecord): unknown => r.preferences.workHours.segments, [{ start: '18:00', end: '18:30' }]],
    ['bindings left by another account are dropped', { sync: { feishuConfigured: true, bindings: { feishu: { bound: true } } } }, (r: SettingsRecord): unknown => r.sync, { wechatSyncConfigured: false, feishuConfigured: false, bindings: {} }],
    ['cache figures wait for the native side', { cache: { path: '/x', sizeBytes: 9, fileCount: 3, logEntryCount: 1 } }, (r: SettingsRecord): unknown => r.cache.fileCount, 0],
    ['account fields are not trusted from the shared record', { nickname: 'other', avatarUrl: 'http://x/a.png', linkedWechat: true }, (r: SettingsRecord): unknown => [r.nickname, r.avatarUrl, r.linkedWechat], ['', '', false]],
    ['the memory count is kept', { memory: { recordCount: 7 } }, (r: SettingsRecord): unknown => r.memory.recordCount, 7],
    ['a stored shortcut is normalised', { app: { commandBarShortcut: 'cmd + shift + k' } }, (r: SettingsRecord): unknown => r.app.commandBarShortcut, 'Ctrl+Shift+K'],
  ])('%s', (_name, stored, pick, expected) => {
    expect(pick(loadSettingsRecord(stored, null))).toEqual(expected);
  });

  it.each([['not an object', 'garbage'], ['null', null], ['an array', [1, 2]]])('%s gives the defaults', (_name, stored) => {
    expect(loadSettingsRecord(stored, null)).toEqual(defaultSettings());
  });

  it("the signed-in user's own record wins for work hours and the memory switch", () => {
    const stored = { preferences: { workHours: { days: ['1'], segments: [{ start: '08:00', end: '12:00' }] } }, memory: { enabled: true } };
    const local = { workHours: { days: ['6', '0'], segments: [{ start: '10:00', end: '16:00' }] }, memory: { enabled: false } };
    const record = loadSettingsRecord(stored, local);
    expect(record.preferences.workHours).toEqual(local.workHours);
    expect(record.memory.enabled).toBe(false);
  });
});

describe('memory switches', () => {
  it.each([
    ['off turns both kinds off', 'enabled', false, { enabled: false, taskPreference: false, conversationStyle: false }],
    ['a kind on turns memory on', 'conversationStyle', true, { enabled: true, taskPreference: false, conversationStyle: true }],
  ] as const)('%s', (_name, key, value, expected) => {
    const start = { enabled: false, taskPreference: false, conversationStyle: false, recordCount: 4 };
    const from = key === 'enabled' ? { ...start, enabled: true, taskPreference: true, conversationStyle: true } : start;
    expect(withMemorySwitch(from, key, value)).toEqual({ ...expected, recordCount: 4 });
  });
});

describe('service settings', () => {
  it('the defaults go to the service as its eight fields', () => {
    expect(defaultServiceSettings()).toEqual({
      launch_at_startup: false,
      floating_card_enabled: true,
      global_shortcut: 'Ctrl+Alt+Space',
      work_time_start: '09:00',
      work_time_end: '18:00',
      default_reminder_minutes: 0,
      reminder_sound: 'default',
      auto_update_enabled: true,
    });
  });

  it('work time is the first start and the last end', () => {
    const record = defaultSettings();
    record.preferences.workHours.segments = [{ start: '08:00', end: '12:00' }, { start: '13:00', end: '19:30' }];
    record.notifications.defaultLeadTime = 'today-18';
    expect(serviceSettingsOf(record)).toMatchObject({ work_time_start: '08:00', work_time_end: '19:30', default_reminder_minutes: 1080 });
  });

  it.each([
    ['no global_shortcut gives the default', { global_shortcut: null }, (r: SettingsRecord): unknown => r.app.commandBarShortcut, 'Ctrl+Alt+Space'],
    ['a shortcut is normalised', { global_shortcut: 'option+shift+spacebar' }, (r: SettingsRecord): unknown => r.app.commandBarShortcut, 'Alt+Shift+Space'],
    ['minutes become the lead option', { default_reminder_minutes: 30 }, (r: SettingsRecord): unknown => r.notifications.defaultLeadTime, '30min'],
    ['silent tone turns sound off', { reminder_sound: 'silent' }, (r: SettingsRecord): unknown => [r.notifications.soundTone, r.notifications.sound], ['silent', false]],
    ['both work-time fields replace the segments, days kept', { work_time_start: '10:00', work_time_end: '17:00' }, (r: SettingsRecord): unknown => r.preferences.workHours, { days: ['1', '2', '3', '4', '5'], segments: [{ start: '10:00', end: '17:00' }] }],
    ['one work-time field alone changes nothing', { work_time_start: '10:00' }, (r: SettingsRecord): unknown => r.preferences.workHours.segments, [{ start: '09:00', end: '18:00' }]],
    ['switches follow the service', { floating_card_enabled: false, auto_update_enabled: false }, (r: SettingsRecord): unknown => [r.app.floatingCards, r.app.autoUpdate], [false, false]],
  ])('%s', (_name, answer, pick, expected) => {
    expect(pick(applyServiceSettings(defaultSettings(), answer))).toEqual(expected);
  });

  it('a field being changed keeps the chosen value over a late answer', () => {
    const record = defaultSettings();
    record.app.floatingCards = false;
    const next = applyServiceSettings(record, { floating_card_enabled: true }, new Set(['floating_card_enabled']));
    expect(next.app.floatingCards).toBe(false);
    expect(record.app.floatingCards).toBe(false);
  });
});
