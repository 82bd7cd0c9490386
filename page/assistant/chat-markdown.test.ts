import { describe, expect, test, vi } from 'vitest';
import { externalLinkTarget, handleReplyClick, renderReplyHtml, renderStreamingReplyBlocks } from './chat-markdown';

function rendered(text: string): HTMLElement {
  const holder = document.createElement('div');
  holder.innerHTML = renderReplyHtml(text);
  return holder;
}

describe('reply rendering', () => {
  test('Markdown of the GitHub flavour with line breaks kept', () => {
    const holder = rendered('# 标题\n第一行\n第二行\n\n- **要点**\n- ~~旧~~\n\n```\ncode\n```');
    expect(holder.querySelector('h1')?.textContent).toBe('标题');
    expect(holder.querySelector('p br')).not.toBeNull();
    expect(holder.querySelector('li strong')?.textContent).toBe('要点');
    expect(holder.querySelector('del')?.textContent).toBe('旧');
    expect(holder.querySelector('pre code')?.textContent).toContain('code');
  });

  const hostile: Array<[string, string]> = [
    ['script', '<script>window.__pwned = 1</script>正文'],
    ['event attribute', '<p onclick="window.__pwned=1" onmouseover="x()">正文</p><img src=x onerror="window.__pwned=1">'],
    ['javascript link', '[点我](javascript:window.__pwned=1)'],
    ['javascript link in HTML', '<a href="JaVaScRiPt:alert(1)">点我</a>'],
    ['data link', '<a href="data:text/html;base64,PHNjcmlwdD4=">点我</a>'],
    ['in-app route', '<a href="#/login">登录</a>'],
    ['iframe', '<iframe src="https://example.com"></iframe>正文'],
    ['svg', '<svg onload="window.__pwned=1"><script>x()</script></svg>正文'],
    ['style', '<style>body{display:none}</style><p style="position:fixed">正文</p>'],
    ['form', '<form action="https://example.com"><input name="a"><button>提交</button></form>正文'],
  ];

  test.each(hostile)('a hostile reply (%s) keeps no active content', (_name, text) => {
    const holder = rendered(text);
    const allowed = new Set(['P', 'BR', 'STRONG', 'EM', 'DEL', 'UL', 'OL', 'LI', 'BLOCKQUOTE', 'CODE', 'PRE', 'A', 'H1', 'H2', 'H3', 'HR']);
    for (const element of holder.querySelectorAll('*')) {
      expect(allowed.has(element.tagName)).toBe(true);
      for (const attribute of element.attributes) expect(['href', 'target', 'rel']).toContain(attribute.name);
      const href = element.getAttribute('href');
      if (href !== null) expect(href).toMatch(/^(?:https?:|mailto:)/i);
    }
  });

  test.each([
    ['https://example.com/a?b=1', 'https://example.com/a?b=1'],
    ['http://example.com', 'http://example.com/'],
    ['mailto:someone@example.com', 'mailto:someone@example.com'],
    ['javascript:alert(1)', null],
    ['data:text/html,x', null],
    ['#/login', null],
    ['/settings', null],
    ['file:///etc/passwd', null],
    ['', null],
  ])('a link to %j opens %j outside the app', (href, expected) => {
    expect(externalLinkTarget(href)).toBe(expected);
  });

  test('a click on a link never navigates the window and only outside addresses reach the opener', () => {
    const holder = rendered('[外部](https://example.com/x) <a href="#/login">登录</a> 文本');
    document.body.append(holder);
    const open = vi.fn();
    holder.addEventListener('click', (event) => handleReplyClick(event, open));
    const links = holder.querySelectorAll('a');
    const clicks = [...links].map((link) => {
      const event = new MouseEvent('click', { bubbles: true, cancelable: true });
      link.dispatchEvent(event);
      return event.defaultPrevented;
    });
    expect(clicks).toEqual([true, true]);
    expect(open).toHaveBeenCalledTimes(1);
    expect(open).toHaveBeenCalledWith('https://example.com/x');
    holder.remove();
  });
});

describe('a reply while it streams', () => {
  test.each([
    ['paragraphs and a list', '### 计划\n\n- **周一** 周报\n- 周三 开会\n\n> 记得准备\n\n最后一段还在'],
    ['no blank line yet', '只有一段 **粗体**'],
    ['a code fence across a blank line', '```\n第一行\n\n第二行\n```'],
  ])('%s renders as the finished reply would, block by block', (_name, text) => {
    const streamed = new DOMParser().parseFromString(renderStreamingReplyBlocks(text).join(''), 'text/html').body.textContent;
    const finished = new DOMParser().parseFromString(renderReplyHtml(text), 'text/html').body.textContent;
    expect(streamed!.replace(/\s+/g, '')).toBe(finished!.replace(/\s+/g, ''));
  });

  test('a hostile block stays harmless when the blocks are joined', () => {
    const html = renderStreamingReplyBlocks('<div onclick="x()">开\n\n<img src=x onerror="y()">\n\n</div><script>z()</script>').join('');
    expect(html).not.toMatch(/onclick|onerror|<script|<img|<div/i);
  });
});
