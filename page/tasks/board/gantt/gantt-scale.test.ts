import { describe, expect, test } from 'vitest';
import { ganttRange } from './gantt-scale';

const OPENED = new Date(2026, 11, 15, 10);
const text = (time: number) => {
  const date = new Date(time);
  return `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()}`;
};

describe('gantt scales', () => {
  test('year: 13 months from six back to seven ahead, 150 px each, January with its year', () => {
    const range = ganttRange('year', OPENED);
    expect(range.title).toBe('按年查看任务排期');
    expect([text(range.start), text(range.end), range.width]).toEqual(['2026-6-1', '2027-7-1', 13 * 150]);
    expect(range.columns.map((column) => column.label)).toEqual(['6月', '7月', '8月', '9月', '10月', '11月', '12月', '2027年1月', '2月', '3月', '4月', '5月', '6月']);
  });

  test('month: 13 Monday weeks around six weeks back, 140 px each', () => {
    const range = ganttRange('month', OPENED);
    expect(range.title).toBe('按月查看任务排期');
    // 42 days before Tuesday 15 December is Tuesday 3 November; its week starts Monday 2 November.
    expect([text(range.start), text(range.end), range.width]).toEqual(['2026-11-2', '2027-2-1', 13 * 140]);
    expect(range.columns.slice(0, 3).map((column) => column.label)).toEqual(['周一 11/2', '周一 11/9', '周一 11/16']);
    expect(range.columns.every((column) => new Date(column.start).getDay() === 1)).toBe(true);
  });

  test('week: today − 3 days to today + 4 days', () => {
    const range = ganttRange('week', OPENED);
    expect(range.title).toBe('按周查看任务排期');
    expect([text(range.start), text(range.end), range.width]).toEqual(['2026-12-12', '2026-12-19', 7 * 140]);
    expect(range.columns.map((column) => column.label)).toEqual(['12/12 周六', '12/13 周日', '12/14 周一', '12/15 周二', '12/16 周三', '12/17 周四', '12/18 周五']);
  });
});
