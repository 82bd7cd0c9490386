// The chat workspace in Chromium, printed, never asserted. A loopback server streams the
// assistant's answers (the chat agent's reply in timed chunks; the intent and suggestion agents
// answer at once) and hands every other request to the reference service.
// - first characters on screen: from the server writing the reply's first chunk to the bubble
//   showing text (median over runs);
// - with 1,000 messages in the chat, a 5,000-character reply streamed in 100 chunks: the longest
//   main-thread task while it arrives, and how many took over 50 ms;
// - switching back to that 1,000-message tab: from the click to the next painted frame.
// Usage: node page/e2e/bench/chat-workspace.mjs [runs]
// (QUORVEL_BENCH_MESSAGES sets the length of the long conversation, QUORVEL_BENCH_DEBUG prints
// the page's console and the requests.)
import { createServer, request as httpRequest } from 'node:http';
import { startBrowserSite } from '../harness/browser-site.mjs';

const runs = Number(process.argv[2] ?? 10);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const max = (values) => Math.max(...values);

// QUORVEL_BENCH_PROFILE=1: where the main thread's time goes while the long reply streams and
// while the tab switches, as the functions with the most time of their own (a few characters of
// the built code around each, since the names are minified).
const profiling = Boolean(process.env.QUORVEL_BENCH_PROFILE);
async function profiled(page, label, work) {
  if (!profiling) return work();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await page.evaluate(() => {
    window.__longTaskSpans = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__longTaskSpans.push({ start: entry.startTime, duration: entry.duration });
    }).observe({ type: 'longtask' });
  });
  await cdp.send('Profiler.start');
  // The profile's clock starts about now on the page's clock.
  const startedAt = await page.evaluate(() => performance.now());
  const result = await work();
  const { profile } = await cdp.send('Profiler.stop');
  await cdp.detach();
  const selfTime = new Map();
  const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
  profile.samples.forEach((id, index) => selfTime.set(id, (selfTime.get(id) ?? 0) + (profile.timeDeltas[index] ?? 0)));
  const byFunction = new Map();
  for (const [id, micros] of selfTime) {
    const { functionName, url, lineNumber, columnNumber } = nodes.get(id).callFrame;
    const where = `${functionName || '(anonymous)'} ${url.split('/').pop()}:${lineNumber + 1}:${columnNumber + 1}`;
    byFunction.set(where, (byFunction.get(where) ?? 0) + micros);
  }
  // The samples inside each long task the page saw, with their own top functions.
  const nameOf = (id) => {
    const { functionName, url, lineNumber, columnNumber } = nodes.get(id).callFrame;
    return `${functionName || '(anonymous)'} ${url.split('/').pop()}:${lineNumber + 1}:${columnNumber + 1}`;
  };
  // The JavaScript frames a sample was in (native and program samples have none of their own).
  const parents = new Map();
  for (const node of profile.nodes) for (const child of node.children ?? []) parents.set(child, node.id);
  const stackOf = (id) => {
    const names = [];
    for (let node = id; node !== undefined && names.length < 7; node = parents.get(node)) {
      const frame = nodes.get(node).callFrame;
      if (frame.url) names.push(`${frame.functionName || '?'}@${frame.url.split('/').pop().split('-')[0]}:${frame.lineNumber + 1}:${frame.columnNumber + 1}`);
    }
    return names.join(' < ');
  };
  const spans = await page.evaluate(() => window.__longTaskSpans.splice(0));
  for (const span of spans) {
    const ids = new Map();
    let at = 0;
    profile.samples.forEach((id, index) => {
      at += profile.timeDeltas[index] ?? 0;
      const ms = at / 1000 + startedAt;
      if (ms < span.start || ms > span.start + span.duration) return;
      ids.set(id, (ids.get(id) ?? 0) + (profile.timeDeltas[index + 1] ?? 0));
    });
    console.log(`[profile] ${label}: a long task of ${span.duration.toFixed(0)} ms`);
    for (const [id, micros] of [...ids].sort((a, b) => b[1] - a[1]).slice(0, 10)) {
      console.log(`  ${(micros / 1000).toFixed(1).padStart(7)} ms  ${nameOf(id)}  ${stackOf(id)}`);
    }
  }
  const sources = new Map();
  const around = async (where) => {
    const match = / (\S+\.js):(\d+):(\d+)$/.exec(where);
    if (!match) return '';
    if (!sources.has(match[1])) sources.set(match[1], await fetch(`${site.site.origin}/assets/${match[1]}`).then((answer) => answer.text()).catch(() => ''));
    const line = sources.get(match[1]).split('\n')[Number(match[2]) - 1] ?? '';
    return line.slice(Number(match[3]) - 1, Number(match[3]) + 70).replace(/\s+/g, ' ');
  };
  console.log(`[profile] ${label}: the functions with the most time of their own`);
  for (const [where, micros] of [...byFunction].sort((a, b) => b[1] - a[1]).slice(0, 12)) {
    console.log(`  ${(micros / 1000).toFixed(1).padStart(7)} ms  ${where}  ${await around(where)}`);
  }
  return result;
}

const site = await startBrowserSite();
const upstream = new URL(site.service.origin);

// What the next chat reply streams, and when its first chunk left.
const stream = { text: '你好', chunks: 1, intervalMs: 10, firstSentAt: [] };

function agentOf(body) {
  const system = (body.messages ?? []).find((message) => message.role === 'system')?.content ?? '';
  const first = system.split('\n', 1)[0];
  if (first.includes('意图识别器')) return 'intent';
  if (first.includes('建议生成器')) return 'suggestions';
  return 'reply';
}

const event = (content) => `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}\n\n`;

const server = createServer((request, response) => {
  if (process.env.QUORVEL_BENCH_DEBUG) console.log('[server]', request.method, request.url);
  const cors = {
    'Access-Control-Allow-Origin': request.headers.origin ?? '*',
    'Access-Control-Allow-Headers': 'Authorization, Content-Type, Accept, X-Device-Id',
    'Access-Control-Allow-Methods': 'GET, POST, PATCH, PUT, DELETE, OPTIONS',
  };
  if (request.url?.startsWith('/api/v1/ai/chat/completions')) {
    if (request.method === 'OPTIONS') {
      response.writeHead(204, cors).end();
      return;
    }
    let raw = '';
    request.on('data', (chunk) => (raw += chunk));
    request.on('end', () => {
      const agent = agentOf(JSON.parse(raw || '{}'));
      response.writeHead(200, { ...cors, 'Content-Type': 'text/event-stream' });
      if (agent === 'intent') return void response.end(event('{"intent":"chat"}') + 'data: [DONE]\n\n');
      if (agent === 'suggestions') return void response.end(event('["好的","再详细一点","换个说法"]') + 'data: [DONE]\n\n');
      const size = Math.ceil(stream.text.length / stream.chunks);
      let sent = 0;
      const write = () => {
        if (sent >= stream.text.length) {
          response.end('data: [DONE]\n\n');
          return;
        }
        if (sent === 0) stream.firstSentAt.push(Date.now());
        response.write(event(stream.text.slice(sent, sent + size)));
        sent += size;
        setTimeout(write, stream.intervalMs);
      };
      write();
    });
    return;
  }
  // Everything else goes to the reference service as it is.
  const forwarded = httpRequest(
    { host: upstream.hostname, port: upstream.port, path: request.url, method: request.method, headers: { ...request.headers, host: upstream.host } },
    (answer) => {
      response.writeHead(answer.statusCode ?? 502, answer.headers);
      answer.pipe(response);
    },
  );
  forwarded.on('error', () => response.writeHead(502).end());
  request.pipe(forwarded);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const apiBaseUrl = `http://127.0.0.1:${server.address().port}/api/v1`;

try {
  const { token, user } = await site.service.signIn('13900008888');
  const page = await site.browser.context.newPage();
  if (process.env.QUORVEL_BENCH_DEBUG) page.on('console', (message) => console.log('[page]', message.text().slice(0, 300)));
  await page.addInitScript((base) => {
    window.__QUORVEL_SETTINGS__ = { apiBaseUrl: base };
  }, apiBaseUrl);
  await page.goto(`${site.site.origin}/`);
  await page.evaluate(({ token, user }) => {
    localStorage.setItem('quorvel-tandel.auth.token', token);
    localStorage.setItem('quorvel-tandel.auth', JSON.stringify({ token, user, requiresPhoneBinding: false }));
  }, { token, user });
  await page.goto(`${site.site.origin}/#/`);
  await page.reload();
  await page.waitForSelector('[data-composer]');

  // Sends a prompt and resolves with the moment the newest reply first shows streamed text.
  const sendAndWatch = async (prompt) => {
    await page.evaluate(() => {
      window.__shown = new Promise((resolve) => {
        const list = document.querySelector('[data-chat-messages]');
        const count = () => Number(list.dataset.messageCount);
        const before = count();
        const observer = new MutationObserver(() => {
          const messages = list.querySelectorAll('[data-message-role]');
          if (count() < before + 2) return;
          const text = messages[messages.length - 1].textContent.trim();
          if (text !== '' && !text.startsWith('正在')) {
            observer.disconnect();
            // The text is in the page; it is on screen once this frame is painted.
            requestAnimationFrame(() => resolve(Date.now()));
          }
        });
        observer.observe(list, { subtree: true, childList: true, characterData: true, attributes: true });
      });
    });
    await page.fill('[data-composer]', prompt);
    await page.press('[data-composer]', 'Enter');
    return page.evaluate(() => window.__shown);
  };
  const settled = () =>
    page.waitForFunction(() => {
      const replies = document.querySelectorAll('[data-message-role="assistant"]');
      return replies.length > 0 && replies[replies.length - 1].querySelector('[data-action="copy-reply"]') !== null;
    }, null, { timeout: 120000 });

  stream.text = '好的，这是一个简短的回答，用来测量第一批文字出现的时间。';
  stream.chunks = 4;
  stream.intervalMs = 40;
  const firstText = [];
  for (let run = 0; run < runs + 2; run += 1) {
    stream.firstSentAt.length = 0;
    const shown = await sendAndWatch(`第 ${run} 个问题`);
    await settled();
    // The first runs warm the code paths up.
    if (run >= 2) firstText.push(shown - stream.firstSentAt[0]);
  }
  console.log(`[bench] chat: first streamed characters on screen after the first chunk was sent: median ${median(firstText)} ms, max ${max(firstText)} ms (${firstText.length} runs)`);

  // A long conversation: 1,000 saved messages, restored on load. They are written as the reloaded
  // document starts, before the page reads them: the running page saves its own state whenever it
  // changes (a trace answer, a task refresh) and would write over messages seeded beneath it.
  await page.addInitScript((count) => {
    const key = Object.keys(localStorage).find((name) => name.startsWith('quorvel-tandel.workspace.remote-v3.'));
    if (!key || sessionStorage.getItem('quorvel-bench.long-chat') !== null) return;
    sessionStorage.setItem('quorvel-bench.long-chat', String(count));
    const saved = JSON.parse(localStorage.getItem(key));
    saved.messages = Array.from({ length: count }, (_, index) =>
      index % 2 === 0
        ? { id: `msg_user${String(index).padStart(4, '0')}`, role: 'user', content: `第 ${index / 2} 个问题：下周的安排怎么排比较好？` }
        : {
            id: `msg_repl${String(index).padStart(4, '0')}`,
            role: 'assistant',
            content: `### 建议 ${index}\n\n- **周一**整理周报\n- 周三和客户开会\n\n> 记得提前准备材料。`,
            quickReplies: ['好的', '再详细一点', '换个说法'],
            streaming: false,
          },
    );
    localStorage.setItem(key, JSON.stringify(saved));
  }, Number(process.env.QUORVEL_BENCH_MESSAGES ?? 1000));
  await page.reload();
  await page.waitForFunction((count) => Number(document.querySelector('[data-chat-messages]')?.dataset.messageCount) >= count, Number(process.env.QUORVEL_BENCH_MESSAGES ?? 1000), { timeout: 60000 });

  const paragraph = '本周的重点是把季度复盘做扎实：先收集销售数据，再整理客户反馈，最后约一次复盘会议。\n\n';
  stream.text = paragraph.repeat(Math.ceil(5000 / paragraph.length)).slice(0, 5000);
  stream.chunks = 100;
  stream.intervalMs = 20;
  await page.evaluate(() => {
    window.__longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__longTasks.push(entry.duration);
    }).observe({ type: 'longtask' });
  });
  const started = Date.now();
  await profiled(page, 'streaming into the long chat', async () => {
    await sendAndWatch('给我一份详细的季度复盘计划');
    await settled();
  });
  const streamedFor = Date.now() - started;
  const longTasks = await page.evaluate(() => window.__longTasks.splice(0));
  const overLimit = longTasks.filter((duration) => duration > 50);
  console.log(
    `[bench] chat with 1,000 messages, a 5,000-character reply in 100 chunks (${streamedFor} ms): longest main-thread task ${longTasks.length ? max(longTasks).toFixed(0) : 0} ms, ` +
      `${overLimit.length} over 50 ms (${longTasks.length} long tasks in all)`,
  );

  // Switching back to that tab from a new one.
  const switches = [];
  for (let run = 0; run < Math.min(runs, 5); run += 1) {
    await page.click('[data-action="new-chat"]');
    await page.waitForFunction(() => Number(document.querySelector('[data-chat-messages]').dataset.messageCount) < 10);
    const took = await profiled(page, `switching to the long chat (run ${run + 1})`, () => page.evaluate(
      () =>
        new Promise((resolve) => {
          const tab = document.querySelector('[data-chat-tab]');
          const begun = performance.now();
          tab.click();
          requestAnimationFrame(() => {
            const rendered = Number(document.querySelector('[data-chat-messages]').dataset.messageCount) >= 1000 && document.querySelectorAll('[data-message-role]').length > 0;
            setTimeout(() => resolve(rendered ? performance.now() - begun : -1), 0);
          });
        }),
    ));
    switches.push(took);
    // Close the new tab again so every run switches between the same two tabs.
    await page.click('[data-chat-tab]:last-child [aria-label^="关闭"]');
  }
  console.log(`[bench] chat: switching to the 1,000-message tab until its next frame: median ${median(switches).toFixed(0)} ms, max ${max(switches).toFixed(0)} ms (${switches.length} runs)`);
} finally {
  server.closeAllConnections();
  server.close();
  await site.stop();
}
process.exit(0);
