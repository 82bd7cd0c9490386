import { describe, expect, test } from 'vitest';
import { TraceQueue, TRACE_REPORT_TIMEOUT_MS } from './trace-queue';

function setUp(token: string | null = 'token') {
  const store = { traceSessionId: 's1', traceLastAttemptIdsBySession: {} as Record<string, string> };
  const posts: Array<{ path: string; body: unknown; timeoutMs: number; answer: (value: unknown) => void; fail: (error: Error) => void }> = [];
  const queue = new TraceQueue({
    store,
    token: () => token,
    post: (path, body, timeoutMs) => new Promise((answer, fail) => posts.push({ path, body, timeoutMs, answer, fail })),
  });
  return { store, posts, queue };
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('the trace reports', () => {
  test('go one at a time; the next names the attempt the service gave the one before', async () => {
    const { store, posts, queue } = setUp();
    const first = queue.queueTraceReport(() => ({ session_id: 's1', parent_attempt_id: queue.lastAttemptId('s1') }));
    const second = queue.queueTraceReport(() => ({ session_id: 's1', parent_attempt_id: queue.lastAttemptId('s1') }));
    await tick();
    expect(posts.map((post) => [post.path, post.body, post.timeoutMs])).toEqual([['/ai/intent-attempts', { session_id: 's1', parent_attempt_id: null }, TRACE_REPORT_TIMEOUT_MS]]);
    posts[0]!.answer({ session_id: 's1', attempt_id: 'a1' });
    await first;
    await tick();
    expect(posts[1]!.body).toEqual({ session_id: 's1', parent_attempt_id: 'a1' });
    posts[1]!.answer({ session_id: 's1', attempt_id: 'a2' });
    await second;
    expect(store.traceLastAttemptIdsBySession).toEqual({ s1: 'a2' });
  });

  test.each([
    ['another session', { session_id: 's9', attempt_id: 'a9' }],
    ['no attempt id', { session_id: 's1' }],
    ['no answer', null],
  ])('an answer with %s changes nothing', async (_name, answer) => {
    const { store, posts, queue } = setUp();
    const done = queue.queueTraceReport({ session_id: 's1' });
    await tick();
    posts[0]!.answer(answer);
    await done;
    expect(store).toEqual({ traceSessionId: 's1', traceLastAttemptIdsBySession: {} });
  });

  test('a failed report is dropped quietly and the queue goes on', async () => {
    const { posts, queue } = setUp();
    const first = queue.queueTraceReport({ session_id: 's1' });
    const second = queue.queueTraceReport({ session_id: 's1' });
    await tick();
    posts[0]!.fail(new Error('Request timed out after 5000ms'));
    await expect(first).resolves.toBeUndefined();
    await tick();
    expect(posts).toHaveLength(2);
    posts[1]!.answer(null);
    await second;
  });

  test('nothing is sent signed out', async () => {
    const { posts, queue } = setUp(null);
    await queue.queueTraceReport({ session_id: 's1' });
    expect(posts).toEqual([]);
  });
});
