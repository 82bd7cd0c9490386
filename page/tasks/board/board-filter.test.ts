import { describe, expect, test } from 'vitest';
import { conditionMatches, conditionSummary, consistentCondition, freshCondition, type FilterCondition } from './board-filter';
import { deriveBoardRow } from './board-rows';
import { at, boardTask, NOW } from './board-test-tasks';

const condition = (field: FilterCondition['field'], operator: FilterCondition['operator'], value = '', valueEnd = ''): FilterCondition => ({
  field,
  operator,
  value,
  valueEnd,
});
const dueRow = (seconds: number | null) => deriveBoardRow(boardTask({ dueAt: seconds as number }), 0);

describe('date conditions', () => {
  // Rolling windows from today's midnight: "本周" is the day before today and the next six days.
  test.each([
    ['equals today, at 00:00', condition('due', 'equals', 'today'), at(2026, 12, 15), true],
    ['equals today, yesterday 23:59:30', condition('due', 'equals', 'today'), at(2026, 12, 14, 23, 59, 30), false],
    ['equals yesterday, yesterday 23:59:30', condition('due', 'equals', 'yesterday'), at(2026, 12, 14, 23, 59, 30), true],
    ['equals tomorrow, tomorrow 00:00', condition('due', 'equals', 'tomorrow'), at(2026, 12, 16), true],
    ['before today', condition('due', 'before', 'today'), at(2026, 12, 14, 12), true],
    ['before today, today', condition('due', 'before', 'today'), at(2026, 12, 15, 12), false],
    ['after today, tomorrow', condition('due', 'after', 'today'), at(2026, 12, 16), true],
    ['after today, today 23:59', condition('due', 'after', 'today'), at(2026, 12, 15, 23, 59), false],
    ['this week, yesterday', condition('due', 'equals', 'this-week'), at(2026, 12, 14, 8), true],
    ['this week, 6 days on', condition('due', 'equals', 'this-week'), at(2026, 12, 20, 23, 59), true],
    ['this week, 7 days on', condition('due', 'equals', 'this-week'), at(2026, 12, 21), false],
    ['last week, 8 days ago', condition('due', 'equals', 'last-week'), at(2026, 12, 7), true],
    ['last week, yesterday', condition('due', 'equals', 'last-week'), at(2026, 12, 14), false],
    ['next month, 30 days on', condition('due', 'equals', 'next-month'), at(2027, 1, 14), true],
    ['between today and tomorrow', condition('due', 'between', 'today', 'tomorrow'), at(2026, 12, 16, 9), true],
    ['between, end window first', condition('due', 'between', 'next-week', 'today'), at(2026, 12, 18), true],
    ['between, end window first, past both', condition('due', 'between', 'next-week', 'today'), at(2027, 1, 5), false],
    ['between without an end uses the start', condition('due', 'between', 'today', ''), at(2026, 12, 16), false],
    ['an unknown window counts as today', condition('due', 'equals', 'someday'), at(2026, 12, 15, 12), true],
    ['an unknown window counts as today, tomorrow', condition('due', 'equals', 'someday'), at(2026, 12, 16, 12), false],
    ['empty, on a dated task', condition('due', 'empty'), at(2026, 12, 15), false],
    ['not empty, on a dated task', condition('due', 'not-empty'), at(2026, 12, 15), true],
    ['empty, on an undated task', condition('due', 'empty'), null, true],
    ['equals today, on an undated task', condition('due', 'equals', 'today'), null, false],
    ['before today, on an undated task', condition('due', 'before', 'today'), null, false],
  ])('%s', (_name, tested, due, expected) => {
    expect(conditionMatches(dueRow(due), tested, NOW)).toBe(expected);
  });
});

describe('text conditions', () => {
  const row = deriveBoardRow(
    boardTask({ status: '进行中', priority: 'high', reminderType: '1day', source: 'feishu', group: '  客户跟进 ' }),
    0,
  );
  test.each([
    [condition('status', 'equals', '进行中'), true],
    [condition('status', 'equals', '已完成'), false],
    [condition('status', 'not-empty'), true],
    [condition('status', 'empty'), false],
    [condition('priority', 'equals', '高'), true],
    [condition('priority', 'equals', 'high'), false],
    [condition('reminder', 'equals', '截止前1天'), true],
    [condition('source', 'equals', '飞书'), true],
    [condition('group', 'equals', '客户跟进'), true],
  ])('%j gives %s', (tested, expected) => {
    expect(conditionMatches(row, tested, NOW)).toBe(expected);
  });

  test('a completed task has the status "已完成"; no group reads "未分组"', () => {
    const done = deriveBoardRow(boardTask({ status: '进行中', completed: true, allCollaboratorsCompleted: true, mineCompleted: true }), 0);
    expect(conditionMatches(done, condition('status', 'equals', '已完成'), NOW)).toBe(true);
    expect(conditionMatches(done, condition('group', 'equals', '未分组'), NOW)).toBe(true);
  });
});

describe('editing a condition', () => {
  test('a fresh condition takes the first operator, and today to tomorrow for a date', () => {
    expect(freshCondition('start')).toEqual(condition('start', 'equals', 'today', 'tomorrow'));
    expect(freshCondition('status')).toEqual(condition('status', 'equals'));
  });

  test.each([
    ['an operator the field does not offer', condition('reminder', 'before', '到期提醒'), condition('reminder', 'equals', '到期提醒')],
    ['a value not among the options', condition('priority', 'equals', '紧急'), condition('priority', 'equals', '高')],
    ['empty needs no value', condition('status', 'empty', 'x'), condition('status', 'empty', 'x')],
    ['a bad end of between', condition('due', 'between', 'today', 'never'), condition('due', 'between', 'today', 'today')],
    ['a bad start of between', condition('due', 'between', 'never', 'tomorrow'), condition('due', 'between', 'yesterday', 'tomorrow')],
    ['a group from the known names', condition('group', 'equals', ''), condition('group', 'equals', '客户跟进')],
  ])('%s', (_name, edited, expected) => {
    expect(consistentCondition(edited, ['客户跟进', '个人事务'])).toEqual(expected);
  });

  test('a date between with a single option would take it for the end too', () => {
    // Groups are the only field whose options can be one; between is not offered there.
    expect(consistentCondition(condition('group', 'between', 'a', 'b'), ['a']).operator).toBe('equals');
  });

  test.each([
    [condition('due', 'equals', 'today'), '截止时间等于今天'],
    [condition('start', 'between', 'today', 'next-week'), '开始时间介于今天和下周'],
    [condition('updated', 'empty'), '更新时间为空'],
    [condition('status', 'not-empty'), '状态不为空'],
    [condition('priority', 'equals', '高'), '优先级等于高'],
  ])('summary of %j', (summarised, text) => {
    expect(conditionSummary(summarised)).toBe(text);
  });
});
