// The memory a program holds: the proportional set size of a process and all its descendants
// (for the app and the reference program, the web-engine helper processes; for Chromium, its
// zygotes, renderers and services).
import { readFile, readdir } from 'node:fs/promises';

// Proportional set size of one process in kibibytes; 0 once it has gone.
async function pssKib(pid) {
  const text = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8').catch(() => '');
  return Number(text.match(/^Pss:\s+(\d+) kB/m)?.[1] ?? 0);
}

/** The process `pid` and every process below it. */
export async function processTree(pid) {
  const children = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, 'utf8').catch(() => '');
    if (!stat) continue;
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
  }
  const all = [pid];
  for (let index = 0; index < all.length; index += 1) all.push(...(children.get(all[index]) ?? []));
  return all;
}

/** Summed PSS of `pid` and its descendants, in mebibytes, with the number of processes. */
export async function treePss(pid) {
  const pids = await processTree(pid);
  let kib = 0;
  for (const each of pids) kib += await pssKib(each);
  return { mib: kib / 1024, processes: pids.length };
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

export const settle = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));
