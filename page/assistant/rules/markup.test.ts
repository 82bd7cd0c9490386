import { describe, expect, it } from 'vitest';
import { stripMarkup, stripProtocolMarkup, takeTaggedBlocks } from './markup';

describe('tagged blocks', () => {
  it.each([
    ['complete blocks', 'a<work>1</work>b<work>2</work>c', ['1', '2'], 'abc'],
    ['an unterminated opening removes the rest', 'a<work>1</work>b<work>cut', ['1'], 'ab'],
    ['a stray closing tag is removed', 'a</work>b', [], 'ab'],
  ])('%s', (_name, text, bodies, rest) => {
    expect(takeTaggedBlocks(text, 'work')).toEqual({ bodies, rest });
  });

  it('strips protocol blocks, tags, fences and emphasis', () => {
    expect(stripMarkup('**好的**\n<todoOperations>[]</todoOperations>```js\n<b>x</b>`y`\n## 标题')).toBe('好的\n\nxy\n标题');
  });

  it('a reply loses only the protocol blocks: Markdown and quoted HTML stay', () => {
    expect(stripProtocolMarkup('**草稿**\n```html\n<div>hi</div>\n```<todoOperations>[]</todoOperations></work><quickPrompts>["a"]')).toBe(
      '**草稿**\n```html\n<div>hi</div>\n```',
    );
  });
});
