// The composer's attachments: listed and kept with the workspace, never sent with a request.
import { makeAttachment, type ChatAttachment } from './chat-records';

export interface ChosenFile {
  name: string;
  size: number;
}

/** The list with the chosen files that are new (same name and size text means already listed). */
export function withAttachments(list: readonly ChatAttachment[], files: readonly ChosenFile[]): { list: ChatAttachment[]; added: number } {
  const next = [...list];
  let added = 0;
  for (const file of files) {
    const attachment = makeAttachment(file.name, file.size);
    if (next.some((item) => item.name === attachment.name && item.size === attachment.size)) continue;
    next.push(attachment);
    added += 1;
  }
  return { list: next, added };
}

export function attachmentsAddedText(added: number): string {
  return added > 0 ? `已新增 ${added} 个附件` : '这些附件已经添加过了';
}

export function attachmentRemovedText(remaining: number): string {
  return remaining > 0 ? `已移除附件，剩余 ${remaining} 个` : '附件已清空';
}

/** How many chips show; the rest sit behind "+{n}". */
export const ATTACHMENT_CHIPS = 3;
