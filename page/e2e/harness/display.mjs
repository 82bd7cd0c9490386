// An X display for the app: the caller's own, or a private Xvfb started once per test process.
import { spawn } from 'node:child_process';

let xvfb;
let display = process.env.DISPLAY;

export async function ensureDisplay() {
  if (display) return display;
  xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  display = `:${number}`;
  // The server must not keep the test process alive; it goes when the process does.
  xvfb.stdio[3].destroy();
  xvfb.unref();
  process.once('exit', () => xvfb?.kill());
  return display;
}

export function stopDisplay() {
  xvfb?.kill();
  xvfb = undefined;
  display = process.env.DISPLAY;
}
