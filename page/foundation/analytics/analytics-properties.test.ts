import { describe, expect, it } from 'vitest';
import {
  aiRequestNumbers,
  cleanIds,
  installerAttribution,
  isCreatedByAi,
  normalizeClarificationFields,
  normalizeModifiedFields,
  participantCount,
  platformFacts,
  stackHash,
} from './analytics-properties';

describe('stack_hash', () => {
  it.each([
    ['', ''],
    [null, ''],
    ['abc', 'hash_17862'],
    // -1236860927: a negative hash is written by its absolute value.
    ['aaaaaaa', 'hash_49b8ffff'],
    // Overflows to the smallest 32-bit integer, whose absolute value is 2^31.
    ['polygenelubricants', 'hash_80000000'],
  ])('%j hashes to %j', (stack, hash) => {
    expect(stackHash(stack)).toBe(hash);
  });
});

describe('modified fields', () => {
  it.each([
    [{ startAt: 1, dueAt: 2, notes: 'x' }, ['start_time', 'due_time', 'remark']],
    [['completed', 'status', 'title'], ['status', 'title']],
    [['repeatType', 'repeatRule', 'recurrence'], ['recurrence']],
    [['participants', 'participantUserIds', 'description'], ['assignee', 'remark']],
    [['reminderType', 'subtasks', 'priority', 'groupId', 'sortOrder'], ['reminder', 'subtasks', 'priority']],
  ])('%j reports %j', (input, fields) => {
    expect(normalizeModifiedFields(input)).toEqual(fields);
  });
});

describe('clarification fields', () => {
  it.each([
    [['notes', 'description', 'remark'], ['deliverable']],
    [['dueAt', 'startAt', 'repeat', 'participants'], ['due_time', 'start_time', 'recurrence', 'assignee']],
    [['task_goal', 'title', 'subtasks', 'status'], ['task_goal', 'status']],
  ])('%j reports %j', (input, fields) => {
    expect(normalizeClarificationFields(input)).toEqual(fields);
  });
});

describe('task facts', () => {
  it('counts participants by the longer of ids and names', () => {
    expect(participantCount(['a'], ['A', 'B'])).toBe(2);
    expect(participantCount(undefined, null)).toBe(0);
  });

  it.each([
    ['帮我建个任务', 'manual', true],
    ['  ', 'chat-ai', true],
    [null, 'AI', true],
    [undefined, 'AI 对话', true],
    ['', '对话', true],
    [null, 'manual', false],
  ])('raw input %j with source %j was made by the assistant: %j', (raw, source, expected) => {
    expect(isCreatedByAi(raw, source)).toBe(expected);
  });

  it('trims ids and drops empty ones', () => {
    expect(cleanIds([' a ', '', '  ', null, 'b'])).toEqual(['a', 'b']);
  });
});

describe('ai_request_finished figures', () => {
  it('replaces non-finite numbers, defaults the total and rounds duration and calls', () => {
    expect(
      aiRequestNumbers({ inputTokens: 10, outputTokens: Number.NaN, inputCost: Infinity, durationMs: 12.6, internalCallCount: -2 }),
    ).toEqual({
      input_tokens: 10,
      output_tokens: 0,
      total_tokens: 10,
      input_cost: 0,
      output_cost: 0,
      total_cost: 0,
      duration_ms: 13,
      internal_call_count: 0,
      usage_source: 'provider_response',
    });
    expect(aiRequestNumbers({}).usage_source).toBe('unavailable_client_stream');
    expect(aiRequestNumbers({ totalCost: 0.01 }).usage_source).toBe('provider_response');
  });
});

describe('installer attribution', () => {
  it.each([
    ['_abc', 'trace_abc', 'abc'],
    ['abc', 'trace_abc', 'abc'],
    ['  __x1 ', 'trace__x1', 'x1'],
    ['', '', ''],
    [undefined, '', ''],
    [42, '', ''],
  ])('suffix %j gives trace %j and attribution %j', (suffix, traceId, attributionId) => {
    expect(installerAttribution(suffix)).toEqual({ traceId, attributionId });
  });
});

describe('platform facts', () => {
  const windowsAgent = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36';
  it.each([
    ['Win32', windowsAgent, null, 'windows', 'Windows', '10'],
    ['Win32', windowsAgent, '15.0.0', 'windows', 'Windows', '11'],
    ['Win32', windowsAgent, '10.0.0', 'windows', 'Windows', '10'],
    ['Win32', 'Mozilla/5.0 (Windows NT 6.1; WOW64)', null, 'windows', 'Windows', '6.1'],
    ['MacIntel', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15', null, 'macos', 'macOS', '10.15.7'],
    ['MacIntel', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', '14.2.1', 'macos', 'macOS', '14.2.1'],
    ['Linux x86_64', 'Mozilla/5.0 (X11; Linux x86_64) QtWebEngine/6.4.2 Chrome/102', null, 'linux', 'Linux', ''],
    ['', 'SomeBrowser/1.0', null, 'web', 'Unknown', ''],
  ])('%s / %s / %j', (platform, agent, version, expectedPlatform, os, osVersion) => {
    expect(platformFacts(platform, agent, version)).toEqual({ platform: expectedPlatform, os, osVersion });
  });
});
