// The assistant's pipeline inside the real executable against the reference service's offline
// responder: a task sentence goes through every agent of the task chain over the shell's
// streaming HTTP client, and the reply arrives in pieces before the run ends.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { installAssistant } from './harness/assistant-bundle.mjs';
import { removeProfile } from './harness/app.mjs';
import { launchAppAgainst, startReferenceService } from './harness/service.mjs';

describe('assistant pipeline inside the app', { timeout: 180000 }, () => {
  let service;
  let app;
  let main;
  let token;

  before(async () => {
    service = await startReferenceService();
    ({ token } = await service.signIn('13912340019'));
    app = await launchAppAgainst(service);
    main = await app.page('main');
    await installAssistant(main);
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
    await service?.stop();
  });

  test('明天下午3点提交周报，提前30分钟提醒我 becomes one task draft with three suggestions', async () => {
    const run = await main.evaluate(async (sessionToken) => {
      const { runAgentWorkflow, parseAiResponse } = window.QuorvelAssistant;
      // The shell's bridge is frozen; counting the web view's fetch tells which client was used.
      const fetch = window.fetch;
      let fetchCalls = 0;
      window.fetch = (...args) => {
        fetchCalls += 1;
        return fetch(...args);
      };
      const pieces = [];
      const intents = [];
      try {
        const started = performance.now();
        const result = await runAgentWorkflow({
          input: '明天下午3点提交周报，提前30分钟提醒我',
          tasks: [],
          draftTasks: [],
          taskGroups: [],
          messages: [],
          token: sessionToken,
          onIntent: (intent) => intents.push(intent),
          onText: (piece) => pieces.push({ piece, at: performance.now() }),
        });
        const ended = performance.now();
        const tomorrow = new Date();
        tomorrow.setDate(tomorrow.getDate() + 1);
        tomorrow.setHours(15, 0, 0, 0);
        return {
          intent: result.intent,
          intents,
          skillCalls: result.trace.skillCalls,
          usage: result.trace.usage,
          parsed: parseAiResponse(result.content),
          expectedDue: Math.floor(tomorrow.getTime() / 1000),
          piecesBeforeEnd: pieces.filter((entry) => entry.at < ended).length,
          firstPieceAfterStart: pieces.length > 0 && pieces[0].at > started,
          streamedText: pieces.map((entry) => entry.piece).join(''),
          fetchCalls,
        };
      } finally {
        window.fetch = fetch;
      }
    }, token);

    assert.equal(run.intent, 'todo');
    assert.deepEqual(run.intents, ['todo']);
    assert.deepEqual(run.skillCalls, [
      'intent_recognition_agent',
      'todo_intent_recognition_agent',
      'todo_clarification_agent',
      'todo_execution_agent',
      'todo_final_response_agent',
      'suggestion_agent',
    ]);
    const creates = run.parsed.operations.filter((operation) => operation.action === 'create' || operation.action === 'upsert');
    assert.equal(creates.length, 1, JSON.stringify(run.parsed.operations));
    assert.equal(creates[0].task.title, '提交周报');
    assert.equal(creates[0].task.dueAt, run.expectedDue);
    assert.equal(creates[0].task.reminderType, '30min');
    assert.equal(run.parsed.quickReplies.length, 3);
    assert.ok(run.parsed.content.length > 0);
    assert.ok(run.piecesBeforeEnd > 0 && run.firstPieceAfterStart, 'the reply streams to onText before the run ends');
    assert.equal(run.streamedText.trim(), run.parsed.content.trim());
    // The requests went through the shell's streaming HTTP client, not the web view's fetch.
    assert.equal(run.fetchCalls, 0);
  });

  test('a run without a session fails at once with the sign-in message', async () => {
    const message = await main.evaluate(async () => {
      const { runAgentWorkflow } = window.QuorvelAssistant;
      try {
        await runAgentWorkflow({ input: '你好', tasks: [], draftTasks: [], taskGroups: [], messages: [], token: '' });
        return 'no failure';
      } catch (error) {
        return error.message;
      }
    });
    assert.equal(message, '请先登录后再使用 AI');
  });
});
