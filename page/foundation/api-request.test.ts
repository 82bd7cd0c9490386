import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from './api-error';
import { apiRequest } from './api-request';
import { errorDisplayText } from './service-errors';

interface SentRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
}

function answerWith(status: number, body: string) {
  const sent: SentRequest[] = [];
  const fetchMock = vi.fn(async (url: string, init: RequestInit) => {
    sent.push({
      url,
      method: String(init.method),
      headers: Object.fromEntries(init.headers as [string, string][]),
      body: init.body,
    });
    return new Response(body, { status });
  });
  vi.stubGlobal('fetch', fetchMock);
  return { sent, fetchMock };
}

const ok = (data: unknown) => JSON.stringify({ code: 0, msg: 'ok', data });

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
  delete window.__QUORVEL__;
  delete window.__QUORVEL_SETTINGS__;
});

describe('request building', () => {
  it('joins the base URL and path, and a GET still carries the JSON content type', async () => {
    window.__QUORVEL_SETTINGS__ = { apiBaseUrl: 'https://api.example.test/api/v1/' };
    const { sent } = answerWith(200, ok({ id: 'u1' }));
    await expect(apiRequest('me')).resolves.toEqual({ id: 'u1' });
    expect(sent[0]).toMatchObject({
      url: 'https://api.example.test/api/v1/me',
      method: 'GET',
      headers: { 'Content-Type': 'application/json' },
      body: null,
    });
  });

  it('sends the stored token, but an explicit token wins', async () => {
    localStorage.setItem('quorvel-tandel.auth.token', 'stored-token');
    const { sent } = answerWith(200, ok(null));
    await apiRequest('/me');
    await apiRequest('/me', { token: 'explicit-token' });
    expect(sent[0]!.headers.Authorization).toBe('Bearer stored-token');
    expect(sent[1]!.headers.Authorization).toBe('Bearer explicit-token');
  });

  it('applies caller headers after the defaults', async () => {
    const { sent } = answerWith(200, ok(null));
    await apiRequest('/verification-codes', { method: 'POST', headers: { 'content-type': 'text/plain', 'X-Device-Id': 'd1' } });
    expect(sent[0]!.headers).toEqual({ 'content-type': 'text/plain', 'X-Device-Id': 'd1' });
  });

  it('converts body keys to snake case through nested objects and arrays', async () => {
    const { sent } = answerWith(200, ok(null));
    await apiRequest('/todos', {
      method: 'POST',
      body: { startAt: 1, participantUserIds: ['a'], repeatRule: { monthDays: [1], endsAt: null }, subtasks: [{ sortOrder: 2 }] },
    });
    expect(JSON.parse(sent[0]!.body as string)).toEqual({
      start_at: 1,
      participant_user_ids: ['a'],
      repeat_rule: { month_days: [1], ends_at: null },
      subtasks: [{ sort_order: 2 }],
    });
  });

  it('sends a multipart form unchanged, without its own content type', async () => {
    const { sent } = answerWith(200, ok(null));
    const form = new FormData();
    form.append('avatar', new File(['x'], 'a.png', { type: 'image/png' }));
    await apiRequest('/me/avatar', { method: 'POST', body: form });
    expect(sent[0]!.body).toBe(form);
    expect(sent[0]!.headers).toEqual({});
    expect(console.info).toHaveBeenCalledWith('[api-request]', 'POST', expect.any(String), {
      headers: {},
      body: { type: 'multipart/form-data', fields: { avatar: [{ kind: 'file', name: 'a.png', type: 'image/png', size: 1 }] } },
    });
  });

  it('masks the token in the console line', async () => {
    answerWith(200, ok(null));
    await apiRequest('/me', { token: 'abcdefghijklmnopqrstuvwxyz' });
    await apiRequest('/me', { headers: { Authorization: 'opaque' } });
    const lines = vi.mocked(console.info).mock.calls.filter((call) => call[1] === 'GET');
    expect(lines[0]![3]).toEqual({
      headers: { 'Content-Type': 'application/json', Authorization: 'Bearer abcdefghij...wxyz' },
      body: undefined,
    });
    expect((lines[1]![3] as { headers: Record<string, string> }).headers.Authorization).toBe('<present>');
  });

  it.each([
    ['a code sign-in', { token: 'abcdefghijklmnopqrstuvwxyz', user: { id: 'u1' } }, { token: 'abcdefghij...wxyz', user: { id: 'u1' } }],
    [
      'a WeChat sign-in',
      { status: 'success', auth: { token: 'abcdefghijklmnopqrstuvwxyz', user: { id: 'u1' } } },
      { status: 'success', auth: { token: 'abcdefghij...wxyz', user: { id: 'u1' } } },
    ],
  ])('the answer of %s is logged with its token masked and returned whole', async (_case, data, logged) => {
    answerWith(200, ok(data));
    await expect(apiRequest('/login', { method: 'POST' })).resolves.toEqual(data);
    expect(console.info).toHaveBeenCalledWith('[api-request]', 'json', { code: 0, msg: 'ok', data: logged });
    expect(JSON.stringify(vi.mocked(console.info).mock.calls)).not.toContain('abcdefghijklmnopqrstuvwxyz');
  });
});

describe('transport', () => {
  it('goes through the shell and does not touch fetch when the shell answers', async () => {
    const { fetchMock } = answerWith(200, ok('from fetch'));
    const invoke = vi.fn(async () => ({ status: 200, statusText: 'OK', headers: [], body: ok('from shell') }));
    window.__QUORVEL__ = { label: 'main', invoke: invoke as never, listen: async () => () => {}, emit: async () => {} };
    await expect(apiRequest('/me', { method: 'POST', body: { aB: 1 }, timeoutMs: 1234 })).resolves.toBe('from shell');
    expect(fetchMock).not.toHaveBeenCalled();
    expect(invoke).toHaveBeenCalledWith('http:fetch', {
      method: 'POST',
      url: 'http://127.0.0.1:3000/api/v1/me',
      headers: [['Content-Type', 'application/json']],
      body: '{"a_b":1}',
      timeout: 1234,
    });
  });

  it('sends the same request once through fetch when the shell refuses', async () => {
    const { sent } = answerWith(200, ok('from fetch'));
    window.__QUORVEL__ = {
      label: 'main',
      invoke: (async () => Promise.reject('command http:fetch not found')) as never,
      listen: async () => () => {},
      emit: async () => {},
    };
    await expect(apiRequest('/me')).resolves.toBe('from fetch');
    expect(sent).toHaveLength(1);
  });

  const shellFailingWith = (message: string) => {
    const invoke = vi.fn(async () => Promise.reject(message));
    window.__QUORVEL__ = { label: 'today-floating', invoke: invoke as never, listen: async () => () => {}, emit: async () => {} };
    return invoke;
  };

  it.each([
    'command http:fetch not found',
    'command http:fetch is not allowed for window today-floating',
  ])('falls back to fetch once when the shell could not send at all: %s', async (message) => {
    const { sent } = answerWith(200, ok('from fetch'));
    shellFailingWith(message);
    await expect(apiRequest('/todos', { method: 'POST', body: { name: 'a' } })).resolves.toBe('from fetch');
    expect(sent).toHaveLength(1);
  });

  it.each([
    ['error sending request for url (http://127.0.0.1:3000/api/v1/todos): Connection closed', '网络连接失败，请检查网络后重试'],
    ['url not allowed on the configured scope: http://127.0.0.1:3000/api/v1/todos', 'url not allowed on the configured scope: http://127.0.0.1:3000/api/v1/todos'],
    ['the application has ended', 'the application has ended'],
  ])('a POST the shell failed after it may have sent it is never sent again: %s', async (message, shown) => {
    const { fetchMock } = answerWith(200, ok('from fetch'));
    const invoke = shellFailingWith(message);
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const error = await apiRequest('/todos', { method: 'POST', body: { name: 'a' } }).catch((failure: unknown) => failure);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(fetchMock).not.toHaveBeenCalled();
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe(shown);
    expect(errorDisplayText(error)).toBe(shown);
  });

  it.each(['Failed to fetch', 'Load failed'])('a fetch that reached no one (%s) reads as a network failure', async (message) => {
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError(message))));
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const error = await apiRequest('/me').catch((failure: unknown) => failure);
    expect(error).toMatchObject({ message: '网络连接失败，请检查网络后重试' });
    expect(((error as Error).cause as Error).message).toBe(message);
    expect(console.warn).toHaveBeenCalledWith('[api-request] network failure', 'GET', 'http://127.0.0.1:3000/api/v1/me', message);
  });

  it('fails with a clear text when there is no fetch either', async () => {
    vi.stubGlobal('fetch', undefined);
    await expect(apiRequest('/me')).rejects.toThrow('No fetch implementation available');
  });

  it('aborts after the timeout with its text', async () => {
    vi.useFakeTimers();
    let aborted = false;
    vi.stubGlobal(
      'fetch',
      vi.fn(
        (_url: string, init: RequestInit) =>
          new Promise((_resolve, reject) => {
            init.signal?.addEventListener('abort', () => {
              aborted = true;
              reject(new DOMException('aborted', 'AbortError'));
            });
          }),
      ),
    );
    const request = apiRequest('/me', { timeoutMs: 500 });
    const outcome = expect(request).rejects.toThrow('Request timed out after 500ms');
    await vi.advanceTimersByTimeAsync(500);
    await outcome;
    expect(aborted).toBe(true);
  });
});

describe('failures', () => {
  it('an HTTP 500 with an envelope becomes an ApiError shown as the mapped text', async () => {
    answerWith(500, JSON.stringify({ code: 5001, msg: 'INTERNAL', data: null }));
    const error = await apiRequest('/todos').catch((failure: unknown) => failure);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ name: 'ApiError', message: 'INTERNAL', status: 500, code: 5001, responseMessage: 'INTERNAL' });
    expect(errorDisplayText(error)).toBe('服务异常，请稍后重试');
  });

  it('an HTTP failure without msg or code reads "HTTP <status>"', async () => {
    answerWith(404, JSON.stringify({}));
    await expect(apiRequest('/x')).rejects.toMatchObject({ message: 'HTTP 404', status: 404, code: 404, responseMessage: 'HTTP 404' });
  });

  it('an HTTP 200 envelope with code 401 is an ApiError with status 401', async () => {
    answerWith(200, JSON.stringify({ code: 401, msg: 'UNAUTHORIZED', data: null }));
    await expect(apiRequest('/me')).rejects.toMatchObject({ message: 'UNAUTHORIZED', status: 401, code: 401, responseMessage: 'UNAUTHORIZED' });
  });

  it('a non-zero envelope without msg reads "Request failed" with an empty response message', async () => {
    answerWith(200, JSON.stringify({ code: 4001 }));
    await expect(apiRequest('/me')).rejects.toMatchObject({ message: 'Request failed', status: 4001, code: 4001, responseMessage: '' });
  });

  it.each([
    ['an HTML error page', 502, '<html><body>Bad gateway</body></html>'],
    ['an empty body', 200, ''],
  ])('%s gives "Invalid JSON response"', async (_case, status, body) => {
    answerWith(status, body);
    const error = await apiRequest('/me').catch((failure: unknown) => failure);
    expect(error).not.toBeInstanceOf(ApiError);
    expect((error as Error).message).toBe('Invalid JSON response');
    expect(console.error).toHaveBeenCalledWith('[api-request]', 'Invalid JSON response', body);
  });
});
