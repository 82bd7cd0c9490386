import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeNativeBridge } from '../test-support/fake-native-bridge';
import { streamChatCompletion } from './ai-client';

const base64 = (bytes: Uint8Array) => btoa(String.fromCharCode(...bytes));
const sse = (content: string) => `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}\n`;

/** The native body as chunks, the first cut inside a character's UTF-8 bytes. */
function nativeChunks(text: string): string[] {
  const bytes = new TextEncoder().encode(text);
  const cut = text.indexOf('好') >= 0 ? new TextEncoder().encode(text.slice(0, text.indexOf('好'))).length + 1 : 1;
  return [base64(bytes.slice(0, cut)), base64(bytes.slice(cut))];
}

function request(extra: Partial<Parameters<typeof streamChatCompletion>[0]> = {}) {
  return { url: 'http://127.0.0.1:3000/api/v1/ai/chat/completions', token: 't', model: 'm', temperature: 0, messages: [], ...extra };
}

afterEach(() => {
  delete window.__QUORVEL__;
  vi.unstubAllGlobals();
});

describe('streaming through the shell', () => {
  it('opens the stream natively, reads base64 chunks in order and needs no cancel at the end', async () => {
    const chunks = nativeChunks(`${sse('你好')}${sse('世界')}`);
    const native = installFakeNativeBridge('main', (command) => {
      if (command === 'http:fetch_stream') return { id: 7, status: 200, statusText: 'OK', headers: [] };
      if (command === 'http:read_chunk') return chunks.length > 0 ? { data: chunks.shift() } : null;
      return null;
    });
    const pieces: string[] = [];
    await expect(streamChatCompletion(request({ onText: (piece) => pieces.push(piece) }))).resolves.toEqual({ text: '你好世界', usage: null });
    expect(pieces).toEqual(['你好', '世界']);
    const [open] = native.calls;
    expect(open).toEqual([
      'invoke',
      'http:fetch_stream',
      expect.objectContaining({ method: 'POST', url: request().url, timeout: 0, body: expect.stringContaining('"stream":true') }),
    ]);
    expect(native.calls.filter(([, command]) => command === 'http:read_chunk')).toHaveLength(3);
    expect(native.calls.some(([, command]) => command === 'http:cancel')).toBe(false);
  });

  it('an idle stream cancels the native request', async () => {
    const native = installFakeNativeBridge('main', (command) => {
      if (command === 'http:fetch_stream') return { id: 9, status: 200 };
      if (command === 'http:read_chunk') return new Promise(() => undefined);
      return null;
    });
    await expect(streamChatCompletion(request(), { callMs: 5000, idleMs: 30 })).rejects.toThrow('AI stream idle for 30ms');
    expect(native.calls).toContainEqual(['invoke', 'http:cancel', { id: 9 }]);
  });

  it('a failure status reads the whole native body for its message', async () => {
    const chunks = [base64(new TextEncoder().encode('{"msg":"额度已用完"}'))];
    installFakeNativeBridge('main', (command) => {
      if (command === 'http:fetch_stream') return { id: 3, status: 429 };
      if (command === 'http:read_chunk') return chunks.length > 0 ? { data: chunks.shift() } : null;
      return null;
    });
    await expect(streamChatCompletion(request())).rejects.toThrow('AI 请求失败: 额度已用完');
  });

  it('falls back to fetch when the shell fails, and a missing body is an empty answer', async () => {
    installFakeNativeBridge('main', () => {
      throw new Error('url not allowed on the configured scope');
    });
    const fetch = vi.fn(async () => new Response(sse('好'), { status: 200 }));
    vi.stubGlobal('fetch', fetch);
    await expect(streamChatCompletion(request())).resolves.toEqual({ text: '好', usage: null });
    expect(fetch).toHaveBeenCalledTimes(1);

    fetch.mockImplementationOnce(async () => new Response(null, { status: 200 }));
    await expect(streamChatCompletion(request())).rejects.toThrow('AI 响应为空');
  });
});
