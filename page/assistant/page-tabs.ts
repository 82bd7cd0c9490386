// The home page's row of page tabs: what each tab opens, when choosing it does nothing or is
// refused, and the page view reported for whatever the home page shows.

/** What the home page shows beside (or instead of) the chat. */
export type HomePanel = 'cards' | 'today' | 'memo' | 'friends' | 'task-board' | 'settings';

export interface PageTab {
  id: HomePanel;
  label: string;
}

export const PAGE_TABS: readonly PageTab[] = [
  { id: 'today', label: '今日任务' },
  { id: 'memo', label: '备忘录' },
  { id: 'cards', label: '任务卡片' },
  { id: 'friends', label: '好友' },
  { id: 'task-board', label: '任务看板' },
  { id: 'settings', label: '账号与设置' },
];

/** Panels that open in the right-hand drawer; the board and settings take the whole page. */
export const DRAWER_PANELS: ReadonlySet<HomePanel> = new Set(['today', 'memo', 'friends']);
export const FULL_PAGE_PANELS: ReadonlySet<HomePanel> = new Set(['task-board', 'settings']);

export const SIGN_IN_FIRST_TEXT = '请先登录后再打开今日任务和备忘录';
export const BACK_TO_CARDS_TEXT = '已返回任务卡片';

export function pageTabLabel(panel: HomePanel): string {
  return PAGE_TABS.find((tab) => tab.id === panel)?.label ?? '';
}

export interface PageTabState {
  panel: HomePanel;
  /** The card drawer is folded away, by the user or by itself. */
  drawerCollapsed: boolean;
  /** The card drawer hid itself when its last draft went. */
  autoHidden: boolean;
  signedIn: boolean;
}

export type PageTabOutcome =
  | { kind: 'refused'; toast: string }
  | {
      kind: 'open';
      panel: HomePanel;
      toast: string;
      /** The friend list and requests are loaded again. */
      reloadFriends?: true;
    };

/**
 * What choosing a tab does; null when the tab is already shown. "任务卡片" is chosen again while
 * its drawer is folded or hid itself, which opens it.
 */
export function choosePageTab(state: PageTabState, tab: HomePanel): PageTabOutcome | null {
  const cardsHidden = state.drawerCollapsed || state.autoHidden;
  if (tab === state.panel && !(tab === 'cards' && cardsHidden)) return null;
  const label = pageTabLabel(tab);
  switch (tab) {
    case 'today':
    case 'memo':
      if (!state.signedIn) return { kind: 'refused', toast: SIGN_IN_FIRST_TEXT };
      return { kind: 'open', panel: tab, toast: `已在主页打开${label}` };
    case 'cards':
      return { kind: 'open', panel: 'cards', toast: '已打开任务卡片' };
    case 'friends':
      return { kind: 'open', panel: 'friends', toast: '已打开好友', reloadFriends: true };
    case 'task-board':
      // The board loads its data itself when it opens.
      return { kind: 'open', panel: 'task-board', toast: `已进入${label}` };
    case 'settings':
      return { kind: 'open', panel: 'settings', toast: `已进入${label}` };
  }
}

/** The toast after an embedded drawer is closed. */
export function drawerClosedText(panel: HomePanel): string {
  return DRAWER_PANELS.has(panel) ? `已关闭${pageTabLabel(panel)}` : '已关闭右侧页面';
}

export interface HomePageView {
  name: string;
  path: string;
  title: string;
  module: string;
}

const PAGE_VIEWS: Partial<Record<HomePanel, HomePageView>> = {
  today: { name: 'TodayTaskPage', path: '/today', title: '今日任务', module: 'task' },
  memo: { name: 'MemoPage', path: '/memo', title: '备忘录', module: 'memo' },
  'task-board': { name: 'TaskBoardView', path: '/tasks/board', title: '任务看板', module: 'task' },
  settings: { name: 'SettingsWindow', path: '/settings', title: '账号设置', module: 'settings' },
  friends: { name: 'FriendPage', path: '/friends', title: '好友', module: 'friends' },
};

const CHAT_VIEW: HomePageView = { name: 'ChatPage', path: '/chat', title: 'AI 对话', module: 'chat' };

/** The page view reported while the home page shows a panel. */
export function homePageView(panel: HomePanel): HomePageView {
  return PAGE_VIEWS[panel] ?? CHAT_VIEW;
}
