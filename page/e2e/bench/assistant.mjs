// The assistant's reading costs and streaming delay on the real executable (no pass/fail):
// parseAiResponse plus the storage-claim check on a 50 KB reply and on hostile 50 KB texts, and
// the delay from a loopback server writing a stream chunk to the pipeline's onText seeing it.
// Usage: node page/e2e/bench/assistant.mjs [runs] [chunks]
import { createServer } from 'node:http';
import { installAssistant } from '../harness/assistant-bundle.mjs';
import { freePort, launchApp, removeProfile } from '../harness/app.mjs';

const runs = Number(process.argv[2] ?? 20);
const chunks = Number(process.argv[3] ?? 40);

// Each chunk carries the moment it was written, so the page can tell how long it took to arrive.
const port = await freePort();
const server = createServer((request, response) => {
  request.resume();
  request.on('end', () => {
    response.writeHead(200, { 'Content-Type': 'text/event-stream' });
    let sent = 0;
    const timer = setInterval(() => {
      if (sent === chunks) {
        clearInterval(timer);
        response.end('data: [DONE]\n\n');
        return;
      }
      sent += 1;
      response.write(`data: ${JSON.stringify({ choices: [{ delta: { content: `${Date.now()};` } }] })}\n\n`);
    }, 40);
    response.on('close', () => clearInterval(timer));
  });
});
await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));

const app = await launchApp({ env: { QUORVEL_API_BASE_URL: `http://127.0.0.1:${port}/api/v1` } });
try {
  const main = await app.page('main');
  await installAssistant(main);

  const reading = await main.evaluate((runCount) => {
    const { parseAiResponse, makesStorageClaim } = window.QuorvelAssistant;
    const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const operation = (index) => ({
      action: 'create',
      task: { title: `明天下午${(index % 9) + 1}点整理第${index}份周报材料`, dueAt: '明天 18:00', reminderType: '30min', priority: '高', subtasks: ['列提纲', '写初稿'] },
    });
    const paragraph = '📝 已生成任务草稿，请在右侧确认。本周完成了登录改版与数据看板的联调，下周继续推进发布。\n• 周报\n';
    const blocks =
      `\n\n<todoOperations>${JSON.stringify(Array.from({ length: 60 }, (_, index) => operation(index)))}</todoOperations>` +
      '\n\n<quickPrompts>["帮我改到明天","查看今天的任务","帮我拆成子任务"]</quickPrompts>';
    let text = '';
    while (text.length + blocks.length < 51200) text += paragraph;
    const fill = (unit) => unit.repeat(Math.ceil(51200 / unit.length)).slice(0, 51200);
    const texts = {
      '50 KB reply': text + blocks,
      'hostile 已执行…': fill('已执行'),
      'hostile tags': fill('<todoOperations>[<work>{'),
      'hostile field labels': fill('标题：开始时间：'),
    };
    const figures = {};
    for (const [name, text] of Object.entries(texts)) {
      const times = [];
      // The first runs compile the code paths; they are not what a reply costs.
      for (let run = 0; run < 3; run += 1) makesStorageClaim(parseAiResponse(text).content);
      for (let run = 0; run < runCount; run += 1) {
        const started = performance.now();
        const parsed = parseAiResponse(text);
        makesStorageClaim(parsed.content);
        makesStorageClaim(text);
        times.push(performance.now() - started);
      }
      figures[name] = { length: text.length, median: median(times), max: Math.max(...times) };
    }
    return figures;
  }, runs);
  for (const [name, figure] of Object.entries(reading)) {
    console.log(
      `parseAiResponse + claim check, ${name} (${figure.length} characters): median ${figure.median.toFixed(2)} ms, ` +
        `max ${figure.max.toFixed(2)} ms over ${runs} runs`,
    );
  }

  const streaming = await main.evaluate(async () => {
    const { streamChatCompletion, loadSettings, chatCompletionsUrl } = window.QuorvelAssistant;
    // The shell's bridge is frozen; counting the web view's fetch tells which client carried the stream.
    const fetch = window.fetch;
    let fetchCalls = 0;
    window.fetch = (...args) => {
      fetchCalls += 1;
      return fetch(...args);
    };
    const delays = [];
    try {
      await streamChatCompletion({
        url: chatCompletionsUrl(loadSettings()),
        token: 'bench',
        model: 'bench',
        temperature: 0,
        messages: [{ role: 'user', content: 'bench' }],
        onText: (piece) => {
          for (const stamp of piece.split(';')) if (stamp) delays.push(Date.now() - Number(stamp));
        },
      });
    } finally {
      window.fetch = fetch;
    }
    return { delays, client: fetchCalls === 0 ? "the shell's HTTP client" : "the web view's fetch" };
  });
  const sorted = [...streaming.delays].sort((a, b) => a - b);
  console.log(
    `loopback stream chunk to onText in the app: median ${sorted[Math.floor(sorted.length / 2)]} ms, ` +
      `max ${sorted.at(-1)} ms over ${sorted.length} chunks (through ${streaming.client})`,
  );
} finally {
  await app.stop();
  await removeProfile(app.profile);
  server.closeAllConnections();
  server.close();
}
process.exit(0);
