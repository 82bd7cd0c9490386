// The built page's size, per chunk and gzip-compressed, with what the first screen loads before
// any view of its own: a budget to watch as views arrive, printed, never asserted.
// Usage: node page/e2e/bench/page-chunks.mjs [dist folder]
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const dist = path.resolve(process.argv[2] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), '../../dist'));
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

const html = await readFile(path.join(dist, 'index.html'), 'utf8');
// The entry script, its preloaded modules and its style sheets: what every window fetches first.
const firstScreen = new Set([...html.matchAll(/(?:src|href)="\.?\/?(assets\/[^"]+)"/g)].map((match) => match[1]));

const chunks = [];
for (const name of await readdir(path.join(dist, 'assets'))) {
  if (!/\.(js|css)$/.test(name)) continue;
  const bytes = await readFile(path.join(dist, 'assets', name));
  chunks.push({ name: `assets/${name}`, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length });
}
chunks.sort((a, b) => b.gzip - a.gzip);

console.log('[bench] page chunks (gzip, raw), largest first; * loads with the first screen:');
for (const chunk of chunks) {
  console.log(`[bench]   ${firstScreen.has(chunk.name) ? '*' : ' '} ${chunk.name.padEnd(44)} ${kib(chunk.gzip).padStart(10)} ${kib(chunk.raw).padStart(11)}`);
}
const sum = (list, field) => list.reduce((total, chunk) => total + chunk[field], 0);
const first = chunks.filter((chunk) => firstScreen.has(chunk.name));
console.log(`[bench] page first screen: ${kib(sum(first, 'gzip'))} gzip (${kib(sum(first, 'raw'))} raw) in ${first.length} files`);
console.log(`[bench] page in all: ${kib(sum(chunks, 'gzip'))} gzip (${kib(sum(chunks, 'raw'))} raw) in ${chunks.length} files`);
