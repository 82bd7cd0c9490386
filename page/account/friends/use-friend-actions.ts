// The friends drawer's operations with what the user is told about each.
import { errorDisplayText } from '../../foundation/service-errors';
import { toast } from '../../foundation/toast';
import { DEFAULT_REQUEST_MESSAGE } from './friend-forms';
import type { UserSearchResult } from './friend-records';
import type { RequestRow } from './friend-rows';
import type { FriendStore } from './friend-store';

export function useFriendActions(store: FriendStore) {
  const requestName = (row: RequestRow) => row.remark || row.name;

  async function accept(row: RequestRow): Promise<void> {
    try {
      await store.acceptFriendRequest(row.id);
      toast.success(`已通过「${requestName(row)}」的好友申请`);
    } catch (error) {
      toast.error(errorDisplayText(error, '通过好友申请失败'));
    }
  }

  async function ignore(row: RequestRow): Promise<void> {
    try {
      await store.rejectFriendRequest(row.id);
      toast.success(`已忽略「${requestName(row)}」的好友申请`);
    } catch (error) {
      toast.error(errorDisplayText(error, '忽略好友申请失败'));
    }
  }

  async function sendRequest(
    found: UserSearchResult,
    fields: { message: string; remark: string; groupId: string | null },
    displayName: string,
  ): Promise<boolean> {
    try {
      await store.sendFriendRequest({
        phone: found.phone,
        message: fields.message.trim() || DEFAULT_REQUEST_MESSAGE,
        remark: fields.remark.trim() || null,
        group_id: fields.groupId,
      });
      toast.success(`已发送给「${fields.remark.trim() || displayName}」的好友申请`);
      return true;
    } catch (error) {
      toast.error(errorDisplayText(error, '发送好友申请失败'));
      return false;
    }
  }

  return { accept, ignore, sendRequest };
}
