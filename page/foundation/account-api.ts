// Service operations for sign-in, the account and the session.
import { apiRequest } from './api-request';
import type { AuthUser } from './auth-store';
import { getDeviceId } from './device-id';

export type VerificationCodeScene = 'login_register' | 'change_phone';

export interface AuthResponse {
  token: string;
  user: AuthUser;
  is_new_user?: boolean;
}

export interface WechatLoginSession {
  auth_url: string;
  state: string;
  expires_at: number | string;
}

export interface WechatLoginSessionStatus {
  status: 'pending' | 'expired' | 'failed' | 'success';
  message?: string;
  msg?: string;
  auth?: AuthResponse;
  token?: string;
  user?: AuthUser;
  is_new_user?: boolean;
}

export function sendVerificationCode(phone: string, scene: VerificationCodeScene): Promise<{ cooldown_seconds?: number }> {
  return apiRequest('/verification-codes', {
    method: 'POST',
    headers: { 'X-Device-Id': getDeviceId() },
    body: { phone, agreedTerms: true, scene },
  });
}

export function loginByCode(phone: string, code: string): Promise<AuthResponse> {
  return apiRequest('/login', { method: 'POST', body: { phone, code } });
}

export function createWechatLoginSession(): Promise<WechatLoginSession> {
  return apiRequest('/wechat/login-sessions', { method: 'POST' });
}

export function getWechatLoginSession(state: string): Promise<WechatLoginSessionStatus> {
  return apiRequest(`/wechat/login-sessions/${encodeURIComponent(state)}`);
}

export function bindWechatPhone(phone: string, code: string): Promise<AuthUser | null> {
  return apiRequest('/wechat/phone-bind', { method: 'POST', body: { phone, code } });
}

export function getCurrentAccount(): Promise<AuthUser> {
  return apiRequest('/me');
}

export function logout(): Promise<unknown> {
  return apiRequest('/logout', { method: 'POST' });
}

export function getSession(): Promise<unknown> {
  return apiRequest('/session');
}

export function updateTimezone(timezone: string): Promise<unknown> {
  return apiRequest('/timezone', { method: 'PUT', body: { timezone } });
}
