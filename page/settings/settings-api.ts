// Service operations of the settings view: the account, its settings, phone, bindings, memories
// and feedback.
import { apiRequest } from '../foundation/api-request';
import type { AuthUser } from '../foundation/auth-store';
import { getDeviceId } from '../foundation/device-id';
import type { FeedbackRecord } from './feedback-records';
import type { IntegrationKind } from './settings-record';
import type { ServiceSettings } from './service-settings';

export type PhoneChangeScene = 'change_phone_verify_old' | 'change_phone_bind_new';

export interface ChangePhoneKey {
  change_phone_key: string;
  expires_at: number | string;
}

export interface WechatBindingSession {
  auth_url: string;
  state: string;
  expires_at: number | string;
}

export interface WechatBindingPoll {
  status: 'pending' | 'expired' | 'failed' | 'success';
  error_code?: string;
  error_msg?: string;
  message?: string;
  msg?: string;
}

export interface IntegrationBindingItem {
  provider: string;
  bound: boolean;
  external_user_id?: string;
}

export interface IntegrationBindingCode {
  binding_key: string;
  expires_at: number | string;
  ttl_seconds?: number;
}

export const getAccount = (): Promise<AuthUser> => apiRequest('/me');

export const updateProfile = (nickname: string): Promise<AuthUser> =>
  apiRequest('/me', { method: 'PATCH', body: { nickname, timezone: 'Asia/Shanghai' } });

export function uploadAvatar(file: File): Promise<{ url?: string; user?: { avatar?: string } }> {
  const form = new FormData();
  form.append('file', file, file.name);
  return apiRequest('/me/avatar', { method: 'PATCH', body: form });
}

export const getServiceSettings = (): Promise<Partial<ServiceSettings>> => apiRequest('/me/settings');

export const patchServiceSettings = (changes: Partial<ServiceSettings>): Promise<Partial<ServiceSettings>> =>
  apiRequest('/me/settings', { method: 'PATCH', body: changes });

export const sendPhoneChangeCode = (phone: string, scene: PhoneChangeScene): Promise<{ cooldown_seconds?: number }> =>
  apiRequest('/verification-codes', {
    method: 'POST',
    headers: { 'X-Device-Id': getDeviceId() },
    body: { phone, agreedTerms: true, scene },
  });

export const verifyOldPhone = (code: string): Promise<ChangePhoneKey> =>
  apiRequest('/me/phone/verify-old', { method: 'POST', body: { code } });

export const changePhone = (phone: string, code: string, changePhoneKey: string): Promise<AuthUser | null> =>
  apiRequest('/me/phone', { method: 'PATCH', body: { phone, code, changePhoneKey } });

export const createWechatBindingSession = (): Promise<WechatBindingSession> =>
  apiRequest('/me/wechat-binding-sessions', { method: 'POST' });

export const getWechatBindingSession = (state: string): Promise<WechatBindingPoll> =>
  apiRequest(`/me/wechat-binding-sessions/${encodeURIComponent(state)}`);

export const getWechatBinding = (): Promise<{ bound?: boolean }> => apiRequest('/me/wechat-binding');

export const deleteWechatBinding = (): Promise<unknown> => apiRequest('/me/wechat-binding', { method: 'DELETE' });

export const getIntegrationBindings = (): Promise<{ items?: IntegrationBindingItem[] }> => apiRequest('/me/integration-bindings');

export const createIntegrationBindingCode = (kind: IntegrationKind): Promise<IntegrationBindingCode> =>
  apiRequest(`/me/integration-binding-codes/${kind}`, { method: 'POST' });

export const deleteIntegrationBinding = (kind: IntegrationKind): Promise<unknown> =>
  apiRequest(`/me/integration-bindings/${kind}`, { method: 'DELETE' });

export const getMemoryCount = (): Promise<{ count?: number }> => apiRequest('/memories/count');

export const sendFeedback = (record: FeedbackRecord): Promise<{ id: string }> =>
  apiRequest('/feedback', {
    method: 'POST',
    body: { id: record.id, type: record.type, content: record.content, contact: record.contact, imageCount: record.imageCount, createdAt: record.createdAt },
  });
