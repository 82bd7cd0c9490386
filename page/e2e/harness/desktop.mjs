// Desktop pieces the app meets outside its own windows: a tray host, synthetic input, and
// windows nested inside other programs' windows (tray icons live inside the tray host).
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { waitFor } from './app.mjs';

const run = promisify(execFile);

export async function xdotool(display, ...args) {
  const { stdout } = await run('xdotool', args, { env: { ...process.env, DISPLAY: display } });
  return stdout.trim();
}

// Starts `trayer`, a small system-tray host, on the display; answers a function that stops it.
export async function startTrayHost(display) {
  const host = spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request', '--height', '32'], {
    env: { ...process.env, DISPLAY: display },
    stdio: 'ignore',
  });
  await waitFor(async () => (await xdotool(display, 'search', '--pid', String(host.pid))).length > 0, {
    what: 'the tray host window',
  });
  return async () => {
    host.kill('SIGTERM');
    await new Promise((resolve) => (host.exitCode === null ? host.once('exit', resolve) : resolve()));
  };
}

// Every window of `pid` anywhere in the window tree, with its absolute geometry.
export async function nestedWindowsOfProcess(display, pid) {
  const ids = (await xdotool(display, 'search', '--pid', String(pid)).catch(() => '')).split('\n').filter(Boolean);
  const windows = [];
  for (const id of ids) {
    const text = await xdotool(display, 'getwindowgeometry', id).catch(() => '');
    const position = text.match(/Position: (-?\d+),(-?\d+)/);
    const size = text.match(/Geometry: (\d+)x(\d+)/);
    if (!position || !size) continue;
    windows.push({ id, x: Number(position[1]), y: Number(position[2]), width: Number(size[1]), height: Number(size[2]) });
  }
  return windows;
}

// The app's icon docked in the tray host: its small window inside the host.
export async function trayIconOf(display, pid) {
  return waitFor(
    async () => {
      const windows = await nestedWindowsOfProcess(display, pid);
      return windows.find((window) => window.width > 0 && window.width <= 64 && window.height <= 64 && window.y < 40);
    },
    { what: 'the tray icon' },
  );
}
