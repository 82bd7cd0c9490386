// Bundles the assistant pipeline from the page's sources into one script that a test adds to a
// page of the real app (or a browser): the global `QuorvelAssistant` then offers its functions.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

const pageFolder = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

export async function assistantBundle() {
  const result = await build({
    configFile: false,
    root: pageFolder,
    logLevel: 'silent',
    build: {
      write: false,
      minify: false,
      target: 'chrome102',
      lib: {
        entry: path.join(pageFolder, 'e2e/harness/assistant-entry.ts'),
        formats: ['iife'],
        name: 'QuorvelAssistant',
        fileName: () => 'assistant.js',
      },
    },
  });
  const outputs = Array.isArray(result) ? result.flatMap((entry) => entry.output) : result.output;
  const chunk = outputs.find((output) => output.type === 'chunk');
  if (!chunk) throw new Error('the assistant bundle produced no script');
  return chunk.code;
}

/**
 * Runs the bundle in `page` through the DevTools protocol: the app's content policy refuses inline
 * scripts, but evaluation on the protocol is not a page script.
 */
export async function installAssistant(page) {
  const code = await assistantBundle();
  await page.evaluate(`${code}\n;window.QuorvelAssistant = QuorvelAssistant; true`);
}
