// The built page served on loopback, pointed at a fresh reference service, with headless Chromium.
import { rm } from 'node:fs/promises';
import { buildPage, launchBrowser, serveStatic } from './browser.mjs';
import { startReferenceService } from './service.mjs';

export async function startBrowserSite() {
  const running = { service: undefined, dist: undefined, site: undefined, browser: undefined };
  running.stop = async () => {
    await running.browser?.close();
    await running.site?.close();
    if (running.dist) await rm(running.dist, { recursive: true, force: true });
    await running.service?.stop();
  };
  try {
    running.service = await startReferenceService();
    running.dist = await buildPage(running.service);
    running.site = await serveStatic(running.dist);
    running.browser = await launchBrowser();
  } catch (error) {
    await running.stop();
    throw error;
  }
  return running;
}
