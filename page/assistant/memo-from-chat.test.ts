import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./memo-api', () => ({ createMemo: vi.fn() }));
vi.mock('../foundation/analytics/analytics-events', () => ({ reportMemoCreated: vi.fn() }));

import { reportMemoCreated } from '../foundation/analytics/analytics-events';
import { AUTH_SESSION_KEY } from '../foundation/storage-keys';
import { createMemo } from './memo-api';
import { pageEventBus } from '../foundation/event-bus';
import { createMemoFromChatSentence, memoContentFromSentence, memoTitleFromContent } from './memo-from-chat';

describe('the memo content of a chat sentence', () => {
  it.each<[string, string | null]>([
    ['把明天开会的要点加入备忘录', '明天开会的要点'],
    ['请帮我把报销单号 123 保存到备忘录。', '报销单号 123'],
    ['帮我记一下：周五前交材料', '周五前交材料'],
    ['记下来，下周二体检', '下周二体检'],
    ['新建备忘录，内容是买牛奶', '买牛奶'],
    ['备忘录：明早八点出发！', '明早八点出发'],
    ['创建一条备忘录 周末去爬山', '周末去爬山'],
    ['车位在 B2-118', '车位在 B2-118'],
    ['帮我记一下', null],
    ['创建备忘录。', null],
    ['请新建一个备忘录内容', null],
    ['   ', null],
  ])('%s gives %s', (sentence, content) => expect(memoContentFromSentence(sentence)).toBe(content));

  it('titles by the first non-empty line, at most 28 characters', () => {
    expect(memoTitleFromContent('\n  第一行   有空白 \n第二行')).toBe('第一行 有空白');
    const forty = '一二三四五六七八九十'.repeat(4);
    expect(memoTitleFromContent(forty)).toBe(`${forty.slice(0, 28)}...`);
    expect(memoTitleFromContent('  ')).toBe('新的备忘录');
  });
});

describe('creating a memo from a chat sentence', () => {
  beforeEach(() => {
    localStorage.clear();
    localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ token: 't', user: { id: 'u1' } }));
    vi.mocked(createMemo).mockReset();
    vi.mocked(reportMemoCreated).mockReset();
  });

  it('asks to sign in first and asks for content when there is none', async () => {
    expect(await createMemoFromChatSentence('记一下买菜', null, null)).toEqual({ reply: '请先登录后再创建备忘录。', memo: null });
    expect((await createMemoFromChatSentence('帮我记一下', 't', 'u1')).reply).toBe(
      '你想创建备忘录，但还缺少具体内容。把要记录的内容发我，我会直接保存。',
    );
    expect(createMemo).not.toHaveBeenCalled();
  });

  it('saves an assistant memo, caches it for the user and reports it', async () => {
    vi.mocked(createMemo).mockResolvedValue({ id: 'm1', title: '明天开会的要点', content: '明天开会的要点', source: 'ai', source_key: 'ai' });
    const announced: unknown[] = [];
    const stop = pageEventBus.on('memo:created', (memo) => announced.push(memo));
    const result = await createMemoFromChatSentence('把明天开会的要点加入备忘录', 't', 'u1');
    stop();
    expect(announced).toEqual([expect.objectContaining({ id: 'm1', source: 'ai' })]);
    expect(result.reply).toBe('已为你创建备忘录：明天开会的要点');
    expect(createMemo).toHaveBeenCalledWith({ title: '明天开会的要点', content: '明天开会的要点', source: 'ai', sourceKey: 'ai' });
    expect(JSON.parse(localStorage.getItem('quorvel.memos.cache.v2.u1') ?? '[]')).toEqual([expect.objectContaining({ id: 'm1' })]);
    expect(JSON.parse(localStorage.getItem('quorvel.memos.cache-event.v2.u1') ?? '{}')).toMatchObject({ type: 'upsert', source: 'home' });
    expect(reportMemoCreated).toHaveBeenCalledWith({ token: 't', userId: 'u1' }, { memoId: 'm1', memoSource: 'ai' });
  });

  it('says why saving failed', async () => {
    vi.mocked(createMemo).mockRejectedValue(new Error('网络错误'));
    expect((await createMemoFromChatSentence('记一下买菜', 't', 'u1')).reply).toBe('我识别到你想创建备忘录，但保存失败：网络错误');
    vi.mocked(createMemo).mockRejectedValue(new Error(''));
    expect((await createMemoFromChatSentence('记一下买菜', 't', 'u1')).reply).toBe('我识别到你想创建备忘录，但保存失败：创建备忘录失败');
  });
});
