import { describe, expect, it } from 'vitest';
import { nextSegment, normalizeWorkHours, workHoursSummary } from './work-hours';

describe('work hours normalisation', () => {
  it.each([
    ['unknown and duplicate days, week order', { days: ['0', '9', '3', '1', '3'], segments: [] }, { days: ['1', '3', '0'], segments: [{ start: '09:00', end: '18:00' }] }],
    ['no days means Monday to Friday', { days: [] }, { days: ['1', '2', '3', '4', '5'], segments: [{ start: '09:00', end: '18:00' }] }],
    ['an end before the start moves to the next step', { days: ['1'], segments: [{ start: '18:00', end: '09:00' }] }, { days: ['1'], segments: [{ start: '18:00', end: '18:30' }] }],
    ['off-grid times take the defaults', { days: ['1'], segments: [{ start: '09:10', end: '25:00' }] }, { days: ['1'], segments: [{ start: '09:00', end: '18:00' }] }],
    ['the last start step has an end after it', { days: ['1'], segments: [{ start: '23:00', end: '06:30' }] }, { days: ['1'], segments: [{ start: '23:00', end: '23:30' }] }],
    ['segments sorted by start', { days: ['1'], segments: [{ start: '14:00', end: '18:00' }, { start: '09:00', end: '12:00' }] }, { days: ['1'], segments: [{ start: '09:00', end: '12:00' }, { start: '14:00', end: '18:00' }] }],
    ['not an object', 'x', { days: ['1', '2', '3', '4', '5'], segments: [{ start: '09:00', end: '18:00' }] }],
  ])('%s', (_name, input, expected) => {
    expect(normalizeWorkHours(input)).toEqual(expected);
  });

  it('summary reads as the settings row shows it', () => {
    expect(workHoursSummary({ days: ['1', '2', '3', '4', '5'], segments: [{ start: '09:00', end: '18:00' }] })).toBe('周一二三四五 09:00-18:00');
    expect(workHoursSummary({ days: ['6', '0'], segments: [{ start: '09:00', end: '12:00' }, { start: '13:00', end: '17:00' }] })).toBe('周六日 09:00-12:00 / 13:00-17:00');
  });

  it.each([
    ['after the latest end, one hour long', [{ start: '09:00', end: '12:00' }], { start: '12:30', end: '13:30' }],
    ['no room left starts at 09:00, an hour long', [{ start: '09:00', end: '23:30' }], { start: '09:00', end: '10:00' }],
    ['late start without a full hour gets the default end', [{ start: '09:00', end: '22:30' }], { start: '23:00', end: '18:00' }],
  ])('a new segment: %s', (_name, segments, expected) => {
    expect(nextSegment(segments)).toEqual(expected);
  });
});
