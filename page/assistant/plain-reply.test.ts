import { Marked } from 'marked';
import { describe, expect, test } from 'vitest';
import { NEW_CHAT_GREETING } from './chat-records';
import { plainReplyHtml } from './plain-reply';

// The renderer the replies use, as the reference the plain path must match.
const markdown = new Marked({ gfm: true, breaks: true, async: false });
const byMarkdown = (text: string) => markdown.parse(text, { async: false }) as string;

describe('plain replies', () => {
  test.each([
    NEW_CHAT_GREETING,
    '好的',
    '第一行\n第二行',
    '第一段\n\n第二段\n第二段的第二行',
    '三个空行之后\n\n\n\n还是一段新的',
    '明天 9 点开会，记得带上 Q4 报告!',
    '完成率 80% ; 还剩 2 项?',
    '“引号”与‘单引号’——还有省略号…',
    '（全角括号）、书名号《周报》、间隔号·和＃全角井号＊',
    'www 不是网址',
    '2025\n第二行以数字开头',
  ])('%j renders as the Markdown renderer renders it', (text) => {
    expect(plainReplyHtml(text)).toBe(byMarkdown(text));
  });

  test.each([
    ['a list', '- 第一项'],
    ['a numbered list', '1. 第一项'],
    ['emphasis', '这是**重点**'],
    ['a heading', '# 标题'],
    ['an address', '见 https://example.com'],
    ['a bare domain', '见 www.example.com'],
    ['an e-mail address', '写信给 a@example.com'],
    ['markup', '<b>粗</b> & 更多'],
    ['an indented line', '    代码块'],
    ['a space before a line break', '第一行  \n第二行'],
    ['a blank line of spaces', '第一段\n  \n第二段'],
    ['a leading newline', '\n正文'],
    ['a trailing newline', '正文\n'],
    ['a tab', '正文\t结尾'],
    ['nothing', ''],
  ])('%s is left to the Markdown renderer', (_name, text) => {
    expect(plainReplyHtml(text)).toBeNull();
  });

  test('any text the plain path takes comes out as the Markdown renderer would render it', () => {
    const alphabet = ['写', '周', '报', '，', '。', 'a', 'Z', '1', '9', ' ', '\n', '!', '?', ';', '%', '—', '…', '“', '（', '）', '·', '、'];
    let seed = 7;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
    let taken = 0;
    for (let sample = 0; sample < 400; sample += 1) {
      const length = 1 + (next() % 24);
      const text = Array.from({ length }, () => alphabet[next() % alphabet.length]).join('');
      const plain = plainReplyHtml(text);
      if (plain === null) continue;
      taken += 1;
      expect(plain, JSON.stringify(text)).toBe(byMarkdown(text));
    }
    // The samples must reach the plain path for the comparison to say anything.
    expect(taken).toBeGreaterThan(40);
  });
});
