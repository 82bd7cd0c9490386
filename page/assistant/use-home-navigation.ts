// The home page's navigation: which panel shows beside the chat (or instead of it), the page
// tabs, the card drawer opening and folding by itself, and the page views reported on the way.
import { computed, onActivated, onScopeDispose, ref, watch } from 'vue';
import { useRouter } from 'vue-router';
import { reportPageView } from '../foundation/analytics/analytics-events';
import { useAuthStore } from '../foundation/auth-store';
import { minimizeWindow } from '../foundation/native-bridge';
import { toast } from '../foundation/toast';
import type { WorkspaceStore } from '../tasks/workspace-store';
import { cardDrawerChange, cardDrawerShown } from './card-drawer';
import { BACK_TO_CARDS_TEXT, choosePageTab, drawerClosedText, homePageView, type HomePanel } from './page-tabs';

export const MINIMIZED_TEXT = '已最小化到后台';

export function useHomeNavigation(store: WorkspaceStore) {
  const router = useRouter();
  const auth = useAuthStore();
  const panel = ref<HomePanel>('cards');
  // The card drawer hid itself when its last draft went; choosing "任务卡片" brings it back.
  const autoHidden = ref(false);
  let lastPath = 'app_open';

  function reportView(): void {
    const view = homePageView(panel.value);
    reportPageView(
      { token: auth.token, userId: auth.userId },
      { ...view, from: lastPath, properties: { active_panel: panel.value } },
    );
    lastPath = view.path;
  }

  function show(next: HomePanel): void {
    if (next === panel.value) return;
    panel.value = next;
    reportView();
  }

  /** Brings the draft cards into view with the drawer open. */
  function showTaskCards(): void {
    autoHidden.value = false;
    store.drawerCollapsed = false;
    show('cards');
  }

  function choose(tab: HomePanel): void {
    const outcome = choosePageTab(
      { panel: panel.value, drawerCollapsed: store.drawerCollapsed, autoHidden: autoHidden.value, signedIn: Boolean(auth.token) },
      tab,
    );
    if (!outcome) return;
    if (outcome.kind === 'refused') {
      toast.warning(outcome.toast);
      return;
    }
    if (outcome.panel === 'cards') showTaskCards();
    else if (outcome.panel === 'settings') openSettings();
    else show(outcome.panel);
    if (outcome.panel !== 'settings') toast.info(outcome.toast);
  }

  /** The settings are a page of their own; the home page waits behind it and takes back the cards. */
  function openSettings(): void {
    if (panel.value === 'settings') return;
    show('settings');
    toast.info('已进入账号与设置');
    void router.push({ name: 'settings' });
  }

  /** Leaves a full-page view (the board) for the cards. */
  function backToCards(): void {
    showTaskCards();
    toast.info(BACK_TO_CARDS_TEXT);
  }

  /** Closes an embedded drawer: nothing shows beside the chat until a tab is chosen. */
  function closeDrawer(): void {
    const closed = panel.value;
    store.drawerCollapsed = true;
    show('cards');
    toast.info(drawerClosedText(closed));
  }

  async function minimize(): Promise<void> {
    try {
      await minimizeWindow();
    } catch {
      toast.info(MINIMIZED_TEXT);
    }
  }

  // Back from the settings page.
  onActivated(() => {
    if (panel.value === 'settings') backToCards();
  });

  const draftCount = computed(() => store.pendingTasks.length);
  const stopDrawerWatch = watch(
    () => [draftCount.value, store.taskCardsUpdating] as const,
    ([count, updating], [before]) => {
      const change = cardDrawerChange({ draftCount: before }, { draftCount: count, updating }, autoHidden.value);
      if (change === 'open') showTaskCards();
      else if (change === 'auto-hide') autoHidden.value = true;
    },
  );
  onScopeDispose(stopDrawerWatch);
  // Nothing to show at the start: the drawer has hidden itself already.
  if (draftCount.value === 0 && !store.taskCardsUpdating) autoHidden.value = true;

  const cardsShown = computed(() =>
    cardDrawerShown({
      cardsPanel: panel.value === 'cards',
      drawerCollapsed: store.drawerCollapsed,
      autoHidden: autoHidden.value,
      draftCount: draftCount.value,
      updating: store.taskCardsUpdating,
    }),
  );

  /** The tab marked current: "任务卡片" only while the cards show. */
  const activeTab = computed<HomePanel | null>(() => (panel.value === 'cards' && !cardsShown.value ? null : panel.value));

  return { panel, activeTab, cardsShown, choose, showTaskCards, openSettings, backToCards, closeDrawer, minimize, reportView };
}
