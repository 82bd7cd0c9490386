import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

interface Posted {
  url: string;
  headers: Record<string, string>;
  record: Record<string, any>;
}

function analyticsEndpoint(answer: () => Response | Promise<Response>) {
  const posted: Posted[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      posted.push({
        url,
        headers: Object.fromEntries(init.headers as [string, string][]),
        record: JSON.parse(init.body as string),
      });
      return answer();
    }),
  );
  return posted;
}

async function load() {
  vi.resetModules();
  return {
    client: await import('./analytics-client'),
    events: await import('./analytics-events'),
  };
}

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('quorvel_device_id', 'device-1');
  for (const method of ['info', 'warn'] as const) vi.spyOn(console, method).mockImplementation(() => {});
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
  delete window.__QUORVEL__;
});

describe('the event record', () => {
  it('carries the fixed fields, the device hash, the view and the attribution', async () => {
    window.__QUORVEL__ = {
      label: 'main',
      invoke: (async (command: string) => {
        if (command === 'read_installer_source') return { suffix: '_campaign7' };
        if (command === 'app:version') return '0.3.1';
        return Promise.reject(`command ${command} not found`);
      }) as never,
      listen: async () => () => {},
      emit: async () => {},
    };
    const posted = analyticsEndpoint(() => new Response(JSON.stringify({ code: 0, msg: 'ok', data: { session_id: 's-1' } })));
    const { client } = await load();
    await client.sendAnalyticsEvent(
      { eventName: 'page_view', eventType: 'page_view', result: 'success', view: { path: '/chat', title: 'AI 对话', module: 'chat' }, properties: { from: '' } },
      { token: 'tok', userId: ' u1 ' },
    );
    const { record, headers, url } = posted[0]!;
    expect(url).toBe('http://127.0.0.1:3000/api/v1/events');
    expect(headers).toEqual({ 'Content-Type': 'application/json', Authorization: 'Bearer tok' });
    expect(record).toMatchObject({
      schema_version: '1.0',
      app_id: 'quorvel',
      env: 'prod',
      session_id: '',
      anonymous_id: 'desktop_anon_device-1',
      user_id: 'u1',
      event_name: 'page_view',
      event_type: 'page_view',
      trace_id: 'trace_campaign7',
      view: { type: 'desktop_window', url: '', path: '/chat', title: 'AI 对话', referrer: '', name: 'main', module: 'chat' },
      properties: { attribution_id: 'campaign7', from: '' },
      result: 'success',
      client_type: 'desktop',
      device_id_hash: expect.stringMatching(/^sha256:[0-9a-f]{64}$/),
      app_version: '0.3.1',
      network_type: expect.any(String),
      sdk: { name: 'quorvel-desktop', version: '0.1.0' },
    });
    expect(['windows', 'macos', 'linux', 'web']).toContain(record.platform);
    expect(client.currentAnalyticsSessionId()).toBe('s-1');
  });

  it('names the view "MainWindow" and leaves out result and token outside the shell', async () => {
    const posted = analyticsEndpoint(() => new Response(''));
    const { client } = await load();
    await expect(
      client.sendAnalyticsEvent({ eventName: 'auth_method_click', eventType: 'click', view: { path: '/auth', title: '登录注册', module: 'auth' }, properties: {} }, {}),
    ).resolves.toBeNull();
    expect(posted[0]!.record.view.name).toBe('MainWindow');
    expect('result' in posted[0]!.record).toBe(false);
    expect(posted[0]!.headers.Authorization).toBeUndefined();
    expect(posted[0]!.record.app_version).toBe('');
    expect(posted[0]!.record.trace_id).toBe('');
  });

  it('hashes the device id with SHA-256', async () => {
    const posted = analyticsEndpoint(() => new Response(''));
    const { client } = await load();
    await client.sendAnalyticsEvent({ eventName: 'x', eventType: 'track', view: { path: '/', title: 'Quorvel', module: 'app' }, properties: {} }, {});
    const expected = [...new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode('device-1')))]
      .map((byte) => byte.toString(16).padStart(2, '0'))
      .join('');
    expect(posted[0]!.record.device_id_hash).toBe(`sha256:${expected}`);
  });
});

describe('failures are swallowed', () => {
  it.each([
    ['an HTTP failure', () => new Response('{}', { status: 503 }), 'Analytics HTTP 503'],
    ['an answer that is not JSON', () => new Response('<html>'), 'JSON'],
    ['a network failure', () => Promise.reject(new TypeError('Failed to fetch')), '网络连接失败，请检查网络后重试'],
  ])('%s', async (_case, answer, text) => {
    analyticsEndpoint(answer);
    const { client, events } = await load();
    await expect(
      client.sendAnalyticsEvent({ eventName: 'x', eventType: 'track', view: { path: '/', title: 'Q', module: 'app' }, properties: {} }, {}),
    ).rejects.toThrow(text);
    expect(() => events.reportAppOpen({}, { isLoggedIn: false })).not.toThrow();
    await vi.waitFor(() => expect(console.warn).toHaveBeenCalledWith('[analytics] report failed', 'app_open', expect.stringContaining(text)));
  });

  it('gives up after 5 seconds', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const fetchMock = vi.fn((_url: string, init: RequestInit) => new Promise((_resolve, reject) => {
      init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
    }));
    vi.stubGlobal('fetch', fetchMock);
    const { client } = await load();
    const sending = client.sendAnalyticsEvent({ eventName: 'x', eventType: 'track', view: { path: '/', title: 'Q', module: 'app' }, properties: {} }, {});
    let settled = false;
    const outcome = sending.catch((error: unknown) => {
      settled = true;
      return error;
    });
    // The clock starts with the request, after the record is built.
    while (fetchMock.mock.calls.length === 0) await new Promise((resolve) => setImmediate(resolve));
    await vi.advanceTimersByTimeAsync(4999);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toEqual(new Error('Analytics request timed out'));
  });
});

describe('the catalogue', () => {
  /** Runs `run` and answers the records sent, once `count` have arrived. */
  async function reported(count: number, run: (events: Awaited<ReturnType<typeof load>>['events']) => void) {
    const posted = analyticsEndpoint(() => new Response(''));
    const { events } = await load();
    run(events);
    await vi.waitFor(() => expect(posted.length).toBeGreaterThanOrEqual(count));
    // Anything that should not have been sent would have been started by now.
    await new Promise((resolve) => setTimeout(resolve, 50));
    return posted.map((post) => post.record);
  }

  it('without a signed-in user sends app_open but not task_created', async () => {
    const records = await reported(1, (events) => {
      events.reportAppOpen({ token: null, userId: null }, { isLoggedIn: false });
      events.reportTaskCreated({ token: null, userId: '  ' }, { id: 't1', priority: 'high' });
      events.reportUserActive({ userId: null }, { activeSource: 'app_open' });
    });
    expect(records.map((record) => record.event_name)).toEqual(['app_open']);
    expect(records[0]!.properties).toMatchObject({ launch_source: 'manual', is_logged_in: false, launch_id: expect.stringMatching(/^launch_[0-9a-z]+_[0-9a-z]{6}$/) });
    expect(records[0]!.view).toMatchObject({ name: 'App', path: '/', title: 'Quorvel', module: 'app' });
  });

  it('derives the task properties', async () => {
    const records = await reported(2, (events) => {
      events.reportTaskCreated({ userId: 'u1' }, {
        id: ' t1 ',
        priority: 'high',
        dueAt: 1700000000,
        source: 'chat-ai',
        participantUserIds: ['a'],
        participants: ['A', 'B'],
      });
      events.reportTaskFieldModified({ userId: 'u1' }, { taskId: 't1', isAiGenerated: false, fields: { startAt: 1, dueAt: 2, notes: 'x' } });
      events.reportTaskFieldModified({ userId: 'u1' }, { taskId: 't1', isAiGenerated: false, fields: { groupId: 'g' } });
    });
    expect(records).toHaveLength(2);
    expect(records[0]!.properties).toEqual({
      attribution_id: '',
      task_id: 't1',
      task_source: 'chat-ai',
      priority: 'high',
      has_due_time: true,
      is_collaboration: true,
      participant_count: 2,
      created_by_ai: true,
    });
    expect(records[1]!.properties.modified_fields).toEqual(['start_time', 'due_time', 'remark']);
  });

  it('sends drafts only with draft ids and the first as draft_id', async () => {
    const records = await reported(1, (events) => {
      events.reportAiTaskDraftGenerated({ userId: 'u1' }, { draftIds: [' ', ''], isFirstAiTaskDraft: true, createdCount: 0, updatedCount: 0, deletedCount: 0 });
      events.reportAiTaskDraftGenerated({ userId: 'u1' }, { draftIds: ['', ' d1 ', 'd2'], isFirstAiTaskDraft: true, createdCount: 2, updatedCount: 0, deletedCount: 0 });
    });
    expect(records).toHaveLength(1);
    expect(records[0]!.properties).toMatchObject({ draft_id: 'd1', draft_ids: ['d1', 'd2'], generated_task_count: 2 });
  });

  it('reports a crash with the error view of this window', async () => {
    window.location.hash = '#/login?redirect=%2F';
    document.title = 'Quorvel';
    const records = await reported(1, (events) => {
      events.reportClientCrash({}, { errorCode: 'UNCLEAN_SHUTDOWN', errorMessage: 'Previous desktop session did not close cleanly' });
    });
    expect(records[0]).toMatchObject({
      event_name: 'client_crash',
      event_type: 'error',
      result: 'fail',
      view: { name: 'MainWindow', path: '/login?redirect=%2F', title: 'Quorvel', module: 'app' },
      properties: { severity: 'fatal', error_code: 'UNCLEAN_SHUTDOWN', has_stack: false, stack_hash: '' },
    });
  });
});
