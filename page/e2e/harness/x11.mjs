// Window facts as the X server sees them, for windows of one process.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

async function x11(command, args, display) {
  const { stdout } = await run(command, args, { env: { ...process.env, DISPLAY: display } });
  return stdout;
}

// Top-level windows of `pid` with their title and map state ("IsViewable", "IsUnMapped", ...).
export async function windowsOfProcess(pid, display) {
  const tree = await x11('xwininfo', ['-root', '-children'], display);
  const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+) "([^"]*)"/gm)].map((match) => ({ id: match[1], title: match[2] }));
  const windows = [];
  for (const { id, title } of ids) {
    const pidText = await x11('xprop', ['-id', id, '_NET_WM_PID'], display).catch(() => '');
    const found = pidText.match(/= (\d+)/);
    if (!found || Number(found[1]) !== pid) continue;
    const info = await x11('xwininfo', ['-id', id], display);
    const width = Number(info.match(/Width: (\d+)/)?.[1]);
    const height = Number(info.match(/Height: (\d+)/)?.[1]);
    const mapState = info.match(/Map State: (\w+)/)?.[1];
    windows.push({ id, title, width, height, mapState });
  }
  return windows;
}

// The window of `width` × `height` among `windows` (from windowsOfProcess), with its place on the
// root window, the root window's size and its _NET_WM_STATE; undefined while there is none.
export async function placedWindowOfSize(windows, display, width, height) {
  const found = windows.find((window) => window.width === width && window.height === height);
  if (!found) return undefined;
  const info = await x11('xwininfo', ['-id', found.id], display);
  const root = await x11('xwininfo', ['-root'], display);
  const states = await x11('xprop', ['-id', found.id, '_NET_WM_STATE'], display);
  return {
    ...found,
    x: Number(info.match(/Absolute upper-left X:\s+(-?\d+)/)[1]),
    y: Number(info.match(/Absolute upper-left Y:\s+(-?\d+)/)[1]),
    rootWidth: Number(root.match(/Width: (\d+)/)[1]),
    rootHeight: Number(root.match(/Height: (\d+)/)[1]),
    states,
  };
}
