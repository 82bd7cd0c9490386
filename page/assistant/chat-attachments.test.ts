import { describe, expect, test } from 'vitest';
import { attachmentRemovedText, attachmentsAddedText, withAttachments } from './chat-attachments';

describe('composer attachments', () => {
  test('files already listed (same name and size text) are skipped, within one choice too', () => {
    const first = withAttachments([], [{ name: '周报.docx', size: 2048 }]);
    const second = withAttachments(first.list, [
      { name: '周报.docx', size: 2100 }, // 2 KB as well: the same file
      { name: '周报.docx', size: 3 * 1_048_576 },
      { name: '图.png', size: 10 },
      { name: '图.png', size: 12 },
    ]);
    expect(second.added).toBe(2);
    expect(second.list.map((item) => [item.name, item.size, item.status])).toEqual([
      ['周报.docx', '2 KB', '待 Quorvel 解析'],
      ['周报.docx', '3.0 MB', '待 Quorvel 解析'],
      ['图.png', '1 KB', '待 Quorvel 解析'],
    ]);
    expect(second.list.every((item) => /^attachment_[0-9a-z]{8}$/.test(item.id))).toBe(true);
  });

  test.each([
    [attachmentsAddedText(2), '已新增 2 个附件'],
    [attachmentsAddedText(0), '这些附件已经添加过了'],
    [attachmentRemovedText(3), '已移除附件，剩余 3 个'],
    [attachmentRemovedText(0), '附件已清空'],
  ])('%s', (text, expected) => expect(text).toBe(expected));
});
