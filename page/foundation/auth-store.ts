// The sign-in session of this window: token, account and the pending phone binding.
import { defineStore } from 'pinia';
import { computed, ref } from 'vue';
import { getToken, setToken as storeToken } from './storage';
import { AUTH_SESSION_KEY } from './storage-keys';

/** The account as the service returns it; the page relies on `id` and `phone_bound`. */
export interface AuthUser {
  id: string;
  phone_bound?: boolean;
  [field: string]: unknown;
}

export const useAuthStore = defineStore(
  'auth',
  () => {
    // The persisted record, applied over this state when the store is created, wins over the
    // token key; the token key is what requests read.
    const token = ref<string | null>(getToken());
    const user = ref<AuthUser | null>(null);
    const requiresPhoneBinding = ref(false);

    const isAuthenticated = computed(() => Boolean(token.value) && !requiresPhoneBinding.value);
    const userId = computed(() => user.value?.id ?? null);

    function setToken(value: string | null): void {
      token.value = value;
    }

    function setUser(value: AuthUser | null): void {
      user.value = value;
    }

    function setRequiresPhoneBinding(flag: boolean): void {
      requiresPhoneBinding.value = flag;
    }

    /** Takes over a token written by another window or flow. */
    function syncFromStorage(): void {
      const stored = getToken();
      if (stored !== token.value) token.value = stored;
    }

    /** Forgets the session in memory; the token key is left to the caller. */
    function clearAuth(): void {
      token.value = null;
      user.value = null;
      requiresPhoneBinding.value = false;
    }

    function logout(): void {
      storeToken(null);
      clearAuth();
    }

    return {
      token,
      user,
      requiresPhoneBinding,
      isAuthenticated,
      userId,
      setToken,
      setUser,
      setRequiresPhoneBinding,
      syncFromStorage,
      clearAuth,
      logout,
    };
  },
  {
    persist: {
      key: AUTH_SESSION_KEY,
      pick: ['token', 'user', 'requiresPhoneBinding'],
    },
  },
);

export type AuthStore = ReturnType<typeof useAuthStore>;
