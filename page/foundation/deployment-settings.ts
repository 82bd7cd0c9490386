// Where the service, analytics and the public pages live. Inside the app the native side hands
// them to every page; in a plain browser the build-time values (Vite variables) apply.

export interface DeploymentSettings {
  apiBaseUrl: string;
  analyticsUrl: string;
  updateManifestUrl: string;
  updatePublicKey: string;
  wechatQrHost: string;
  helpUrl: string;
  agreementUrl: string;
  privacyUrl: string;
  faqUrl: string;
  websiteUrl: string;
  updateLogUrl: string;
  feedbackGroupUrl: string;
}

declare global {
  interface Window {
    __QUORVEL_SETTINGS__?: Partial<DeploymentSettings>;
  }
}

const LOCAL_SERVICE = 'http://127.0.0.1:3000';

function buildTimeValue(name: string, fallback: string): string {
  const value = (import.meta.env as Record<string, string | undefined>)[name];
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : fallback;
}

export function browserModeSettings(): DeploymentSettings {
  return {
    apiBaseUrl: buildTimeValue('VITE_QUORVEL_API_BASE_URL', `${LOCAL_SERVICE}/api/v1`),
    analyticsUrl: buildTimeValue('VITE_QUORVEL_ANALYTICS_URL', `${LOCAL_SERVICE}/api/v1/events`),
    updateManifestUrl: buildTimeValue('VITE_QUORVEL_UPDATE_MANIFEST_URL', `${LOCAL_SERVICE}/update/latest.json`),
    updatePublicKey: buildTimeValue('VITE_QUORVEL_UPDATE_PUBKEY', ''),
    wechatQrHost: buildTimeValue('VITE_QUORVEL_WECHAT_QR_HOST', 'open.weixin.qq.com'),
    helpUrl: buildTimeValue('VITE_QUORVEL_HELP_URL', `${LOCAL_SERVICE}/pages/help`),
    agreementUrl: buildTimeValue('VITE_QUORVEL_AGREEMENT_URL', `${LOCAL_SERVICE}/pages/agreement`),
    privacyUrl: buildTimeValue('VITE_QUORVEL_PRIVACY_URL', `${LOCAL_SERVICE}/pages/privacy`),
    faqUrl: buildTimeValue('VITE_QUORVEL_FAQ_URL', `${LOCAL_SERVICE}/pages/faq`),
    websiteUrl: buildTimeValue('VITE_QUORVEL_WEBSITE_URL', `${LOCAL_SERVICE}/`),
    updateLogUrl: buildTimeValue('VITE_QUORVEL_UPDATE_LOG_URL', `${LOCAL_SERVICE}/pages/update-log`),
    feedbackGroupUrl: buildTimeValue('VITE_QUORVEL_FEEDBACK_GROUP_URL', `${LOCAL_SERVICE}/pages/feedback`),
  };
}

/** The settings in force: each value from the native side when it gave one, else the build's. */
export function deploymentSettings(): DeploymentSettings {
  const fromShell = typeof window === 'undefined' ? undefined : window.__QUORVEL_SETTINGS__;
  const settings = browserModeSettings();
  if (!fromShell) return settings;
  for (const name of Object.keys(settings) as (keyof DeploymentSettings)[]) {
    const value = fromShell[name];
    if (typeof value === 'string' && value.trim() !== '') settings[name] = value.trim();
  }
  return settings;
}

/** The service base URL without a trailing "/". */
export function apiBaseUrl(): string {
  return deploymentSettings().apiBaseUrl.replace(/\/+$/, '');
}
