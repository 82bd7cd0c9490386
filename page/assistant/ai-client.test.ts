// @vitest-environment node
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { streamChatCompletion, type CompletionRequest } from './ai-client';

type Script = (request: IncomingMessage, response: ServerResponse) => void;

let server: Server;
let baseUrl = '';
const scripts = new Map<string, Script>();
const received = new Map<string, { headers: IncomingMessage['headers']; body: string }>();
const closed = new Map<string, Promise<void>>();

beforeAll(async () => {
  server = createServer((request, response) => {
    const name = (request.url ?? '/').slice(1);
    let body = '';
    request.on('data', (chunk: Buffer) => (body += chunk.toString('utf8')));
    request.on('end', () => {
      received.set(name, { headers: request.headers, body });
      closed.set(name, new Promise((resolve) => response.on('close', () => resolve())));
      scripts.get(name)?.(request, response);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  baseUrl = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
});

const sse = (response: ServerResponse) => response.writeHead(200, { 'Content-Type': 'text/event-stream' });
const event = (content: string) => `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}\n`;

function call(name: string, script: Script, extra: Partial<CompletionRequest> = {}) {
  scripts.set(name, script);
  const pieces: string[] = [];
  const result = streamChatCompletion(
    {
      url: `${baseUrl}/${name}`,
      token: 'token-1',
      model: 'qwen-plus',
      temperature: 0.2,
      messages: [{ role: 'user', content: '你好' }],
      onText: (piece) => pieces.push(piece),
      ...extra,
    },
    { callMs: 1500, idleMs: 300 },
  );
  return { result, pieces };
}

describe('streamed chat completion', () => {
  it('sends the headers and body and joins pieces split anywhere, a UTF-8 character included', async () => {
    const stream = Buffer.from(
      `${event('你好')}\n: comment\ndata: [DONE]\n${event('，世界')}data: not json\n` +
        `data: {"choices":[],"usage":{"prompt_tokens":12,"completion_tokens":5,"total_tokens":17}}\n` +
        `data: {"choices":[{"message":{"content":"!"}}]}`,
      'utf8',
    );
    // Cut inside the first character's bytes and inside a line, then send the rest slowly.
    const insideCharacter = stream.indexOf(Buffer.from('你', 'utf8')) + 1;
    const cuts = [insideCharacter, insideCharacter + 30, stream.length - 3, stream.length];
    const { result, pieces } = call('split', (_request, response) => {
      sse(response);
      let start = 0;
      const next = (index: number) => {
        if (index === cuts.length) return response.end();
        response.write(stream.subarray(start, cuts[index]));
        start = cuts[index]!;
        setTimeout(() => next(index + 1), 20);
      };
      next(0);
    });
    await expect(result).resolves.toEqual({
      text: '你好，世界not json!',
      usage: { inputTokens: 12, outputTokens: 5, totalTokens: 17 },
    });
    expect(pieces).toEqual(['你好', '，世界', 'not json', '!']);
    const sent = received.get('split')!;
    expect(sent.headers['content-type']).toBe('application/json');
    expect(sent.headers.accept).toBe('text/event-stream');
    expect(sent.headers.authorization).toBe('Bearer token-1');
    expect(JSON.parse(sent.body)).toEqual({
      model: 'qwen-plus',
      stream: true,
      stream_options: { include_usage: true },
      temperature: 0.2,
      messages: [{ role: 'user', content: '你好' }],
    });
  });

  it('reads the other usage names and ignores usage that is all zero', async () => {
    const { result } = call('usage', (_request, response) => {
      sse(response);
      response.end(
        'data: {"usage":{"input_tokens":3,"output_tokens":4}}\ndata: {"usage":{"prompt_tokens":0,"completion_tokens":0,"total_tokens":0}}\n',
      );
    });
    await expect(result).resolves.toEqual({ text: '', usage: { inputTokens: 3, outputTokens: 4, totalTokens: 7 } });
  });

  it.each([
    ['a JSON msg', 500, '{"code":5001,"msg":" 模型不可用 "}', 'AI 请求失败: 模型不可用'],
    ['a raw body', 502, 'bad gateway', 'AI 请求失败: bad gateway'],
    ['an empty body', 503, '', 'AI 请求失败: HTTP 503'],
    ['JSON without msg', 401, '{"code":401}', 'AI 请求失败: {"code":401}'],
  ])('an HTTP failure with %s', async (_name, status, body, message) => {
    const { result } = call(`failure-${status}`, (_request, response) => {
      response.writeHead(status, { 'Content-Type': 'application/json' });
      response.end(body);
    });
    await expect(result).rejects.toThrow(message);
  });

  it('fails at once without a token, sending nothing', async () => {
    const { result } = call('no-token', () => undefined, { token: '' });
    await expect(result).rejects.toThrow('请先登录后再使用 AI');
    expect(received.has('no-token')).toBe(false);
  });

  it('a stream that stops sending fails as idle and the connection is closed', async () => {
    const { result, pieces } = call('stalled', (_request, response) => {
      sse(response);
      response.write(event('开始'));
    });
    await expect(result).rejects.toThrow('AI stream idle for 300ms');
    expect(pieces).toEqual(['开始']);
    await closed.get('stalled');
  });

  it('a stream that trickles forever hits the call limit and the connection is closed', async () => {
    let timer: ReturnType<typeof setInterval> | undefined;
    const { result } = call('trickle', (_request, response) => {
      sse(response);
      timer = setInterval(() => response.write(event('.')), 100);
      response.on('close', () => clearInterval(timer));
    });
    await expect(result).rejects.toThrow('AI request timed out after 1500ms');
    await closed.get('trickle');
    clearInterval(timer);
  });

  it('an abort by the caller ends the call and releases the connection', async () => {
    const controller = new AbortController();
    const { result } = call(
      'aborted',
      (_request, response) => {
        sse(response);
        response.write(event('a'));
        setTimeout(() => controller.abort(), 50);
      },
      { signal: controller.signal },
    );
    await expect(result).rejects.toThrow();
    await closed.get('aborted');
  });
});
