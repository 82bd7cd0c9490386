// Sends usage events to the analytics endpoint in the background. Reporting never waits the
// user and never fails for them: every failure ends here.
import { deploymentSettings } from '../deployment-settings';
import { getDeviceId } from '../device-id';
import { sendHttpRequest, type HeaderList } from '../http-transport';
import { errorText, getAppVersion, readInstallerSource, windowLabel } from '../native-bridge';
import { installerAttribution, platformFacts, type InstallerAttribution, type PlatformFacts } from './analytics-properties';

export const ANALYTICS_TIMEOUT_MS = 5000;
const SCHEMA_VERSION = '1.0';
const APP_ID = 'quorvel';
const ENVIRONMENT = 'prod';
const CLIENT_TYPE = 'desktop';
const SDK = { name: 'quorvel-desktop', version: '0.1.0' } as const;

export type AnalyticsEventType = 'track' | 'page_view' | 'click' | 'exposure' | 'submit' | 'api' | 'error';

export interface AnalyticsView {
  name?: string;
  path: string;
  title: string;
  module: string;
  url?: string;
  referrer?: string;
}

export interface AnalyticsEvent {
  eventName: string;
  eventType: AnalyticsEventType;
  /** Absent for events without a result. */
  result?: string;
  view: AnalyticsView;
  properties: Record<string, unknown>;
}

export interface AnalyticsContext {
  token?: string | null;
  userId?: string | null;
}

function randomBase36(length: number): string {
  let text = '';
  while (text.length < length) text += Math.random().toString(36).slice(2);
  return text.slice(0, length);
}

/** Made once per page load. */
export const launchId = `launch_${Date.now().toString(36)}_${randomBase36(6)}`;

let analyticsSessionId = '';
let attributionRequest: Promise<InstallerAttribution> | undefined;
let platformRequest: Promise<PlatformFacts> | undefined;

export function currentAnalyticsSessionId(): string {
  return analyticsSessionId;
}

interface UserAgentData {
  platform?: string;
  getHighEntropyValues?: (hints: string[]) => Promise<{ platformVersion?: string }>;
}

async function readPlatformFacts(): Promise<PlatformFacts> {
  const agentData = (navigator as Navigator & { userAgentData?: UserAgentData }).userAgentData;
  let platformVersion: string | null = null;
  try {
    platformVersion = (await agentData?.getHighEntropyValues?.(['platformVersion']))?.platformVersion || null;
  } catch {
    platformVersion = null;
  }
  const platformText = [agentData?.platform, navigator.platform].filter(Boolean).join(' ');
  return platformFacts(platformText, navigator.userAgent, platformVersion);
}

function networkType(): string {
  const connection = (navigator as Navigator & { connection?: { type?: string; effectiveType?: string } }).connection;
  return connection?.type || connection?.effectiveType || 'unknown';
}

async function sha256Hex(text: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return [...new Uint8Array(digest)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

export async function buildAnalyticsRecord(event: AnalyticsEvent, context: AnalyticsContext) {
  attributionRequest ??= readInstallerSource().then((source) => installerAttribution(source?.suffix));
  platformRequest ??= readPlatformFacts();
  const deviceId = getDeviceId();
  const [attribution, platform, appVersion, deviceHash] = await Promise.all([
    attributionRequest,
    platformRequest,
    getAppVersion(),
    sha256Hex(deviceId),
  ]);
  return {
    schema_version: SCHEMA_VERSION,
    app_id: APP_ID,
    env: ENVIRONMENT,
    session_id: analyticsSessionId,
    anonymous_id: `desktop_anon_${deviceId}`,
    user_id: typeof context.userId === 'string' ? context.userId.trim() : '',
    event_name: event.eventName,
    event_type: event.eventType,
    trace_id: attribution.traceId,
    view: {
      type: 'desktop_window',
      url: event.view.url ?? '',
      path: event.view.path,
      title: event.view.title,
      referrer: event.view.referrer ?? '',
      name: event.view.name || windowLabel() || 'MainWindow',
      module: event.view.module,
    },
    properties: { attribution_id: attribution.attributionId, ...event.properties },
    ...(event.result === undefined ? {} : { result: event.result }),
    client_type: CLIENT_TYPE,
    platform: platform.platform,
    device_id_hash: `sha256:${deviceHash}`,
    app_version: appVersion,
    os: platform.os,
    os_version: platform.osVersion,
    network_type: networkType(),
    sdk: { ...SDK },
  };
}

/** Sends one event and resolves with the endpoint's answer; rejects on any failure. */
export async function sendAnalyticsEvent(event: AnalyticsEvent, context: AnalyticsContext): Promise<unknown> {
  const record = await buildAnalyticsRecord(event, context);
  console.info('[analytics] report', record);
  const headers: HeaderList = [['Content-Type', 'application/json']];
  if (context.token) headers.push(['Authorization', `Bearer ${context.token}`]);
  const response = await sendHttpRequest({
    method: 'POST',
    url: deploymentSettings().analyticsUrl,
    headers,
    body: JSON.stringify(record),
    timeoutMs: ANALYTICS_TIMEOUT_MS,
    timeoutMessage: 'Analytics request timed out',
  });
  if (response.status < 200 || response.status > 299) throw new Error(`Analytics HTTP ${response.status}`);
  if (response.body.trim() === '') return null;
  const answer = JSON.parse(response.body) as { data?: unknown } | null;
  const result = answer !== null && typeof answer === 'object' && 'data' in answer ? answer.data : answer;
  console.info('[analytics] response', result);
  const sessionId = (result as { session_id?: unknown } | null)?.session_id;
  if (typeof sessionId === 'string' && sessionId !== '') analyticsSessionId = sessionId;
  return result;
}

/** Starts sending in the background and returns at once. */
export function reportAnalyticsEvent(event: AnalyticsEvent, context: AnalyticsContext): void {
  sendAnalyticsEvent(event, context).catch((error: unknown) => {
    console.warn('[analytics] report failed', event.eventName, errorText(error));
  });
}
