// The main window's router: the location lives in the URL fragment, and every route but the
// sign-in view needs a token.
import {
  createRouter,
  createWebHashHistory,
  type RouteLocationNormalized,
  type RouteLocationRaw,
  type RouteRecordRaw,
  type Router,
} from 'vue-router';
import { normalizeAuthRedirect } from './auth-redirect';
import { useAuthStore } from './auth-store';
import { getToken } from './storage';

declare module 'vue-router' {
  interface RouteMeta {
    public?: boolean;
  }
}

export const routes: RouteRecordRaw[] = [
  { path: '/login', name: 'login', component: () => import('../account/SignInView.vue'), meta: { public: true } },
  { path: '/', name: 'home', component: () => import('../assistant/ChatWorkspaceView.vue') },
  // The today view on its own page of the main window: not embedded, as in the today window.
  { path: '/today-memo', name: 'today-memo', component: () => import('../tasks/TodayView.vue') },
  { path: '/settings', name: 'settings', component: () => import('../settings/SettingsView.vue') },
];

type GuardTarget = Pick<RouteLocationNormalized, 'name' | 'fullPath' | 'query' | 'matched' | 'meta'>;

/**
 * The guard's decision for a navigation to `to`: true to proceed, or where to go instead. A
 * signed-in user skips the sign-in view, except while the account must still bind a phone.
 */
export function resolveNavigation(to: GuardTarget, token: string | null, phoneBindingPending = false): true | RouteLocationRaw {
  if (to.meta.public) {
    if (to.name === 'login' && token && !phoneBindingPending) return normalizeAuthRedirect(to.query.redirect);
    return true;
  }
  if (to.matched.length > 0) {
    return token ? true : { name: 'login', query: { redirect: normalizeAuthRedirect(to.fullPath) } };
  }
  return token ? '/' : { name: 'login', query: { redirect: '/' } };
}

export function createAppRouter(phoneBindingPending: () => boolean = () => useAuthStore().requiresPhoneBinding): Router {
  const router = createRouter({ history: createWebHashHistory(), routes });
  router.beforeEach((to) => resolveNavigation(to, getToken(), phoneBindingPending()));
  return router;
}
