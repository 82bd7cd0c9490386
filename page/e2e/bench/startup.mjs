// Start-up time to a mounted main page, and the memory of the app with its web-engine helpers.
// Usage: node page/e2e/bench/startup.mjs [runs]
import { readFile, readdir } from 'node:fs/promises';
import { launchApp, removeProfile, waitFor } from '../harness/app.mjs';

const runs = Number(process.argv[2] ?? 5);

// Proportional set size of a process in kibibytes; 0 once it has gone.
async function pssKib(pid) {
  const text = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8').catch(() => '');
  return Number(text.match(/^Pss:\s+(\d+) kB/m)?.[1] ?? 0);
}

async function descendants(pid) {
  const children = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, 'utf8').catch(() => '');
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
  }
  const all = [pid];
  for (let index = 0; index < all.length; index += 1) all.push(...(children.get(all[index]) ?? []));
  return all;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const startTimes = [];
const memories = [];
for (let run = 0; run < runs; run += 1) {
  const started = performance.now();
  const app = await launchApp();
  try {
    const main = await app.page('main');
    await waitFor(() => main.evaluate(() => document.querySelector('#app')?.childElementCount > 0), {
      interval: 10,
      what: 'the main page to mount',
    });
    startTimes.push(performance.now() - started);
    // Let the helper processes settle before measuring.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    let total = 0;
    for (const pid of await descendants(app.pid)) total += await pssKib(pid);
    memories.push(total / 1024);
  } finally {
    await app.stop();
    await removeProfile(app.profile);
  }
}

console.log(`app start to main page ready: median ${median(startTimes).toFixed(0)} ms over ${runs} runs ` +
  `(min ${Math.min(...startTimes).toFixed(0)}, max ${Math.max(...startTimes).toFixed(0)})`);
console.log(`app memory after start (PSS, app + web-engine helpers): median ${median(memories).toFixed(1)} MiB ` +
  `(min ${Math.min(...memories).toFixed(1)}, max ${Math.max(...memories).toFixed(1)})`);
process.exit(0);
