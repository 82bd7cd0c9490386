import { describe, expect, test } from 'vitest';
import { cardDrawerChange, cardDrawerShown } from './card-drawer';
import { choosePageTab, drawerClosedText, homePageView, type HomePanel, type PageTabState } from './page-tabs';

const state = (overrides: Partial<PageTabState> = {}): PageTabState => ({
  panel: 'cards',
  drawerCollapsed: false,
  autoHidden: false,
  signedIn: true,
  ...overrides,
});

describe('choosing a page tab', () => {
  test.each<[string, Partial<PageTabState>, HomePanel, ReturnType<typeof choosePageTab>]>([
    ['today opens embedded', {}, 'today', { kind: 'open', panel: 'today', toast: '已在主页打开今日任务' }],
    ['memo opens embedded', {}, 'memo', { kind: 'open', panel: 'memo', toast: '已在主页打开备忘录' }],
    ['today needs a signed-in user', { signedIn: false }, 'today', { kind: 'refused', toast: '请先登录后再打开今日任务和备忘录' }],
    ['memo needs a signed-in user', { signedIn: false }, 'memo', { kind: 'refused', toast: '请先登录后再打开今日任务和备忘录' }],
    ['friends reloads the friend data', {}, 'friends', { kind: 'open', panel: 'friends', toast: '已打开好友', reloadFriends: true }],
    ['the board loads its data', {}, 'task-board', { kind: 'open', panel: 'task-board', toast: '已进入任务看板' }],
    ['settings is a full page', {}, 'settings', { kind: 'open', panel: 'settings', toast: '已进入账号与设置' }],
    ['the cards from another panel', { panel: 'today' }, 'cards', { kind: 'open', panel: 'cards', toast: '已打开任务卡片' }],
    ['the cards again while folded', { drawerCollapsed: true }, 'cards', { kind: 'open', panel: 'cards', toast: '已打开任务卡片' }],
    ['the cards again after hiding themselves', { autoHidden: true }, 'cards', { kind: 'open', panel: 'cards', toast: '已打开任务卡片' }],
    ['the cards again while shown', {}, 'cards', null],
    ['today again', { panel: 'today' }, 'today', null],
    ['the board again', { panel: 'task-board' }, 'task-board', null],
  ])('%s', (_name, overrides, tab, expected) => {
    expect(choosePageTab(state(overrides), tab)).toEqual(expected);
  });

  test('closing a drawer names it', () => {
    expect([drawerClosedText('today'), drawerClosedText('memo'), drawerClosedText('friends'), drawerClosedText('cards')]).toEqual([
      '已关闭今日任务',
      '已关闭备忘录',
      '已关闭好友',
      '已关闭右侧页面',
    ]);
  });

  test('each panel reports its page view, the chat for the cards', () => {
    expect(
      (['today', 'memo', 'task-board', 'settings', 'friends', 'cards'] as HomePanel[]).map((panel) => {
        const view = homePageView(panel);
        return [view.name, view.path, view.title];
      }),
    ).toEqual([
      ['TodayTaskPage', '/today', '今日任务'],
      ['MemoPage', '/memo', '备忘录'],
      ['TaskBoardView', '/tasks/board', '任务看板'],
      ['SettingsWindow', '/settings', '账号设置'],
      ['FriendPage', '/friends', '好友'],
      ['ChatPage', '/chat', 'AI 对话'],
    ]);
  });
});

describe('the task card drawer', () => {
  const facts = { cardsPanel: true, drawerCollapsed: false, autoHidden: false, draftCount: 0, updating: false };

  test.each([
    ['empty and never hidden', {}, true],
    ['empty after hiding itself', { autoHidden: true }, false],
    ['hidden but drafts arrived', { autoHidden: true, draftCount: 2 }, true],
    ['hidden but an update runs', { autoHidden: true, updating: true }, true],
    ['folded', { drawerCollapsed: true, draftCount: 2 }, false],
    ['another panel', { cardsPanel: false, draftCount: 2 }, false],
  ])('%s', (_name, overrides, shown) => {
    expect(cardDrawerShown({ ...facts, ...overrides })).toBe(shown);
  });

  test.each([
    ['more drafts open it', 1, 3, false, false, 'open'],
    ['the last draft gone folds it', 2, 0, false, false, 'auto-hide'],
    ['not while an update runs', 2, 0, true, false, null],
    ['only once', 0, 0, false, true, null],
    ['fewer drafts, some left', 3, 1, false, false, null],
  ] as const)('%s', (_name, before, after, updating, autoHidden, change) => {
    expect(cardDrawerChange({ draftCount: before }, { draftCount: after, updating }, autoHidden)).toBe(change);
  });
});
