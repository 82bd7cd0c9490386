import { beforeEach, describe, expect, test } from 'vitest';
import { reactive } from 'vue';
import { attachmentSizeText, makeMessage, NEW_CHAT_GREETING, tabLabelOf } from './chat-records';
import { ChatTabs, type ChatTabStore } from './chat-tabs';
import { readWorkspaceSnapshot } from '../tasks/workspace-store';
import { workspaceSnapshotKey } from '../foundation/storage-keys';

describe('chat records', () => {
  test.each([
    ['明天下午3点提交周报。提前30分钟提醒我', '明天下午3点提交周报'],
    ['\n\n  多个   空格\n第二行', '多个 空格'],
    ['这是一句非常非常非常非常非常长的没有标点的句子啊啊', '这是一句非常非常非常非常非常长的没有'],
    ['？！', '新对话'],
  ])('the tab label of %j is %j', (text, label) => {
    expect(tabLabelOf([makeMessage('assistant', '你好'), makeMessage('user', text)])).toBe(label);
  });

  test.each([
    [0, '1 KB'],
    [1536, '2 KB'],
    [1_048_575, '1024 KB'],
    [1_048_576, '1.0 MB'],
    [5_500_000, '5.2 MB'],
  ])('an attachment of %i bytes shows %j', (bytes, text) => {
    expect(attachmentSizeText(bytes)).toBe(text);
  });

  test('a state saved mid-run comes back without the overlay and without a streaming reply', () => {
    const key = workspaceSnapshotKey('user-1')!;
    localStorage.setItem(
      key,
      JSON.stringify({
        taskCardsUpdating: true,
        loading: true,
        messages: [
          { id: 'msg_a', role: 'user', content: '你好' },
          { id: 'msg_b', role: 'assistant', content: '正在生成回复...', streaming: true },
          { id: 7, role: 'system', content: 'x' },
        ],
      }),
    );
    const snapshot = readWorkspaceSnapshot('user-1');
    expect(snapshot.taskCardsUpdating).toBe(false);
    expect(snapshot.loading).toBeUndefined();
    expect(snapshot.messages?.map((message) => [message.id, message.streaming])).toEqual([
      ['msg_a', undefined],
      ['msg_b', false],
    ]);
    localStorage.removeItem(key);
  });
});

describe('chat tabs', () => {
  let store: ChatTabStore;
  let tabs: ChatTabs;
  let sessions: number;
  beforeEach(() => {
    sessions = 0;
    store = reactive({ messages: [makeMessage('user', '第一个对话')], promptText: '草稿', traceSessionId: 's0', loading: false });
    tabs = new ChatTabs(store, () => `s${++sessions}`);
  });

  test('a new tab starts a fresh chat and selecting the first tab brings its content back', () => {
    const first = tabs.activeId;
    tabs.refreshActive();
    tabs.add();
    expect(tabs.tabs.map((tab) => tab.label)).toEqual(['第一个对话', '新对话']);
    expect(store.messages.map((message) => message.content)).toEqual([NEW_CHAT_GREETING]);
    expect([store.promptText, store.traceSessionId]).toEqual(['', 's1']);
    expect(tabs.select(first)).toBe(true);
    expect(store.messages[0]!.content).toBe('第一个对话');
    expect([store.promptText, store.traceSessionId]).toEqual(['草稿', 's0']);
    expect(tabs.select(first)).toBe(false);
  });

  test('an inactive tab keeps the very list a run writes into', () => {
    const first = tabs.activeId;
    const list = tabs.messagesOf(first);
    tabs.add();
    expect(tabs.messagesOf(first)).toBe(list);
    expect(tabs.messagesOf(tabs.activeId)).toBe(store.messages);
  });

  test('closing the only tab clears it; closing the active one restores its neighbour', () => {
    const only = tabs.activeId;
    expect(tabs.close(only)).toBe('cleared');
    expect(tabs.tabs.map((tab) => [tab.id, tab.label])).toEqual([[only, '新对话']]);
    expect(store.messages.map((message) => message.content)).toEqual([NEW_CHAT_GREETING]);

    store.messages.push(makeMessage('user', '一'));
    const second = tabs.add().id;
    store.messages.push(makeMessage('user', '二'));
    const third = tabs.add().id;
    tabs.select(second);
    expect(tabs.close(second)).toBe('closed');
    expect(tabs.activeId).toBe(third);
    expect(tabs.close(third)).toBe('closed');
    expect(tabs.activeId).toBe(only);
    expect(store.messages.at(-1)!.content).toBe('一');
  });
});
