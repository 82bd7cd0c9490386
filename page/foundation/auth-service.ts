// The account operations every sign-in path ends in, and signing out.
import * as accountApi from './account-api';
import type { AuthResponse, VerificationCodeScene } from './account-api';
import { isApiError } from './api-error';
import { useAuthStore, type AuthStore, type AuthUser } from './auth-store';
import { pageEventBus, type PageEventBus } from './event-bus';
import { matchesServiceCode } from './service-errors';
import { setToken } from './storage';

export class AuthService {
  constructor(
    private readonly store: () => AuthStore = useAuthStore,
    private readonly bus: PageEventBus = pageEventBus,
  ) {}

  /** Takes a sign-in answer: stores the token, the account and whether a phone must be bound. */
  applyAuthResponse(response: Pick<AuthResponse, 'token' | 'user'>): void {
    const store = this.store();
    setToken(response.token);
    store.setToken(response.token);
    store.setUser(response.user);
    store.setRequiresPhoneBinding(response.user?.phone_bound === false);
    this.bus.emit('auth:login', { token: response.token, userId: response.user?.id ?? null });
  }

  applyWechatLoginResponse(response: Pick<AuthResponse, 'token' | 'user'>): void {
    this.applyAuthResponse(response);
  }

  /**
   * Reloads the account. A pending phone binding or an invalid session is settled here and
   * answers nothing; every other failure is the caller's.
   */
  async refreshSession(): Promise<AuthUser | undefined> {
    const store = this.store();
    try {
      const user = await accountApi.getCurrentAccount();
      store.setUser(user);
      return user;
    } catch (error) {
      if (isApiError(error) && matchesServiceCode(error, 'PHONE_BINDING_REQUIRED')) {
        store.setRequiresPhoneBinding(true);
        return undefined;
      }
      if (isApiError(error) && error.status === 401) {
        store.clearAuth();
        setToken(null);
        this.bus.emit('auth:logout');
        return undefined;
      }
      throw error;
    }
  }

  /** Signs out; the service call may fail (offline, expired), the local sign-out never does. */
  async logoutRemote(): Promise<void> {
    try {
      await accountApi.logout();
    } catch {
      // The session ends locally whatever the service says.
    }
    this.store().clearAuth();
    setToken(null);
    this.bus.emit('auth:logout');
  }

  sendPhoneVerificationCode(phone: string, scene: VerificationCodeScene = 'login_register') {
    return accountApi.sendVerificationCode(phone, scene);
  }

  async loginByCode(phone: string, code: string): Promise<AuthResponse> {
    const response = await accountApi.loginByCode(phone, code);
    this.applyAuthResponse(response);
    return response;
  }

  createWechatLoginSession() {
    return accountApi.createWechatLoginSession();
  }

  getWechatLoginSession(state: string) {
    return accountApi.getWechatLoginSession(state);
  }

  bindWechatPhone(phone: string, code: string) {
    return accountApi.bindWechatPhone(phone, code);
  }
}

export const authService = new AuthService();
