// Starts the reference service on a free loopback port with a throw-away SQLite file and a fixed
// verification code, and signs test users in through its HTTP API.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort, launchApp, waitFor } from './app.mjs';

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const serverFolder = path.join(repository, 'server');
const serverEntry = path.join(serverFolder, 'dist/src/main.js');
export const TEST_CODE = '123456';

export class ReferenceService {
  constructor(child, port, folder) {
    this.child = child;
    this.port = port;
    this.folder = folder;
    this.output = '';
    child.stdout.on('data', (chunk) => (this.output += chunk));
    child.stderr.on('data', (chunk) => (this.output += chunk));
    this.exited = new Promise((resolve) => child.once('exit', resolve));
  }

  get origin() {
    return `http://127.0.0.1:${this.port}`;
  }

  get apiBaseUrl() {
    return `${this.origin}/api/v1`;
  }

  async call(method, apiPath, { body, token, headers = {} } = {}) {
    const response = await fetch(`${this.apiBaseUrl}${apiPath}`, {
      method,
      headers: {
        'Content-Type': 'application/json',
        ...(token ? { Authorization: `Bearer ${token}` } : {}),
        ...headers,
      },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const envelope = await response.json();
    if (!response.ok || envelope.code !== 0) {
      throw new Error(`${method} ${apiPath} answered ${response.status}: ${JSON.stringify(envelope)}`);
    }
    return envelope.data;
  }

  /** Signs a phone number in with the fixed code and answers {token, user}. */
  async signIn(phone) {
    await this.call('POST', '/verification-codes', {
      body: { phone, agreed_terms: true, scene: 'login_register' },
      headers: { 'X-Device-Id': `e2e-${phone}` },
    });
    return this.call('POST', '/login', { body: { phone, code: TEST_CODE } });
  }

  /**
   * Moves the phone's sent codes a minute and more into the past, so the next send is not refused
   * by the cool-down: a test can create an account through the API and then sign it in on a page.
   */
  endCodeCooldown(phone) {
    const Database = createRequire(path.join(serverFolder, 'package.json'))('better-sqlite3');
    const database = new Database(path.join(this.folder, 'quorvel.sqlite'));
    try {
      database.prepare('UPDATE verification_codes SET created_at = created_at - 120 WHERE phone = ?').run(phone);
    } finally {
      database.close();
    }
  }

  /** Every code the service logged for `phone` in `scene`, oldest first (the log masks the phone). */
  loggedCodes(phone, scene = 'login_register') {
    const masked = `${phone.slice(0, 3)}\\*\\*\\*\\*${phone.slice(7)}`;
    const pattern = new RegExp(`\\[verification-code\\] code (\\d{6}) for ${masked} \\(scene ${scene}\\)`, 'g');
    return [...this.output.matchAll(pattern)].map((match) => match[1]);
  }

  /** The last code the service logged for `phone` in `scene`. */
  loggedCode(phone, scene = 'login_register') {
    return this.loggedCodes(phone, scene).at(-1);
  }

  async stop() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.child.kill('SIGTERM');
      await this.exited;
    }
    await rm(this.folder, { recursive: true, force: true });
  }
}

/** Builds the service when it has not been built yet. */
function ensureBuilt() {
  if (existsSync(serverEntry)) return;
  const built = spawnSync('npm', ['--prefix', serverFolder, 'run', 'build'], { encoding: 'utf8' });
  if (built.status !== 0) throw new Error(`the reference service does not build:\n${built.stdout}${built.stderr}`);
}

/** Starts the service; `env` adds settings (for example QUORVEL_DEMO) to the test ones. */
export async function startReferenceService({ env = {} } = {}) {
  ensureBuilt();
  const folder = await mkdtemp(path.join(tmpdir(), 'quorvel-service-'));
  const port = await freePort();
  const child = spawn(process.execPath, [serverEntry], {
    cwd: serverFolder,
    env: {
      PATH: process.env.PATH,
      HOME: folder,
      QUORVEL_SERVER_HOST: '127.0.0.1',
      QUORVEL_SERVER_PORT: String(port),
      QUORVEL_DB: path.join(folder, 'quorvel.sqlite'),
      QUORVEL_TEST_CODE: TEST_CODE,
      ...env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const service = new ReferenceService(child, port, folder);
  try {
    await waitFor(
      async () => {
        if (child.exitCode !== null) throw new Error('exited');
        const response = await fetch(`${service.apiBaseUrl}/health`);
        return response.ok;
      },
      { what: 'the reference service' },
    );
  } catch (error) {
    await service.stop();
    throw new Error(`the reference service did not start: ${error.message}\n${service.output}`);
  }
  return service;
}

/** Launches the app with its service and analytics addresses pointing at `service`. */
export function launchAppAgainst(service, { env = {}, ...options } = {}) {
  return launchApp({
    ...options,
    env: { QUORVEL_API_BASE_URL: service.apiBaseUrl, QUORVEL_ANALYTICS_URL: `${service.apiBaseUrl}/events`, ...env },
  });
}
