// The friends part's side of task editing: the participant picker, the completion details with
// reminders and friend requests, and the share dialog. Views reach it through the editors' host.
import { computed, reactive, ref, shallowRef } from 'vue';
import { useAuthStore } from '../../foundation/auth-store';
import { errorDisplayText } from '../../foundation/service-errors';
import { getToken } from '../../foundation/storage';
import { toast } from '../../foundation/toast';
import type { DetailForm } from '../../tasks/editing/detail-form';
import type { TaskSharingProvider } from '../../tasks/editing/use-task-editors';
import type { TaskRecord } from '../../tasks/task-record';
import { useWorkspaceController } from '../../tasks/workspace-controller';
import { useWorkspaceStore } from '../../tasks/workspace-store';
import { createTaskInvitation } from '../action-links/action-link-api';
import type { ShareState } from '../action-links/ActionLinkShareDialog.vue';
import { completionBadge, completionMembers, type CompletionMember } from '../friends/completion-members';
import { boxOf, FLOATING, placeFloating, windowBox, type FloatingPlacement } from '../friends/floating-placement';
import { friendDisplayName } from '../friends/friend-records';
import { useFriendStore } from '../friends/friend-store';
import { boardCandidates, draftCandidates, nameDirectory, resolveParticipants, selectionOf, type SelectedPerson } from '../friends/participant-candidates';
import { ParticipantReminders } from '../friends/participant-reminders';

type AnyTask = TaskRecord;

function anchorPlacement(
  event: MouseEvent,
  size: (typeof FLOATING)['boardPicker'] | (typeof FLOATING)['draftPicker'] | (typeof FLOATING)['completion'],
): FloatingPlacement {
  const target = (event.currentTarget ?? event.target) as HTMLElement | null;
  const rect = target?.getBoundingClientRect?.() ?? { left: event.clientX, top: event.clientY, right: event.clientX, bottom: event.clientY };
  return placeFloating({ anchor: boxOf(rect), bounds: windowBox(), ...size });
}

export function useTaskSharing() {
  const auth = useAuthStore();
  const friends = useFriendStore();
  const store = useWorkspaceStore();
  const controller = useWorkspaceController();

  const liveTask = (task: AnyTask): AnyTask =>
    store.tasks.find((item) => item.id === task.id) ?? store.pendingTasks.find((item) => item.id === task.id) ?? task;
  const isDraft = (task: AnyTask) => store.pendingTasks.some((draft) => draft.id === task.id);

  // Participant picker.
  const picker = shallowRef<{
    task: AnyTask;
    form: DetailForm | null;
    placement: FloatingPlacement;
    selection: SelectedPerson[];
    draft: boolean;
  } | null>(null);
  const pickerCandidates = computed(() => {
    const open = picker.value;
    if (!open) return [];
    if (open.draft) {
      return draftCandidates({
        friends: friends.friends,
        groupNameById: friends.friendGroupNameById,
        draftPeople: [...open.selection, ...store.pendingTasks.flatMap((draft) => selectionOf(draft))],
      });
    }
    return boardCandidates({
      selected: open.selection,
      friends: friends.friends,
      groupNameById: friends.friendGroupNameById,
      summaries: friends.userSummariesById,
    });
  });

  function openParticipantPicker(request: { event: MouseEvent; task: AnyTask; form?: DetailForm }): void {
    closeAll();
    const task = liveTask(request.task);
    if (task.isParticipating) return;
    if (friends.friends.length === 0) void friends.loadAll();
    const source = request.form ?? task;
    const draft = isDraft(task);
    const placement = anchorPlacement(request.event, draft ? FLOATING.draftPicker : FLOATING.boardPicker);
    picker.value = { task, form: request.form ?? null, placement, selection: selectionOf(source), draft };
  }

  async function changeParticipants(selection: SelectedPerson[]): Promise<void> {
    const open = picker.value;
    if (!open) return;
    picker.value = { ...open, selection };
    const everyTaskPair = store.tasks.flatMap((task) => selectionOf(task));
    const directory = nameDirectory(
      friends.friends.map((friend) => ({ name: friendDisplayName(friend), userId: friend.user_id })),
      everyTaskPair,
      selection,
    );
    const me = { id: auth.userId, nickname: String(auth.user?.nickname ?? ''), phone: String(auth.user?.phone ?? '') };
    const resolved = resolveParticipants(selection, directory, me);
    if (open.form) {
      open.form.participants = resolved.participants;
      open.form.participantUserIds = resolved.participantUserIds;
      open.form.participantAvatars = resolved.participantUserIds.map((id) => (id ? friends.userSummariesById[id]?.avatar ?? '' : ''));
      return;
    }
    try {
      await controller.patchTask(open.task.id, resolved);
    } catch (error) {
      toast.error(errorDisplayText(error, '保存参与人失败'));
    }
  }

  // Completion details.
  const completion = shallowRef<{ taskId: string; fallback: AnyTask; placement: FloatingPlacement } | null>(null);
  const sendingFriendIds = ref(new Set<string>());
  const reminderVersion = ref(0);
  const reminders = new ParticipantReminders({
    send: (todoId, userId) => friends.remindParticipant(todoId, userId),
    hasToken: () => Boolean(getToken()),
    now: () => Date.now(),
    toasts: toast,
    errorText: errorDisplayText,
  });
  const now = ref(Date.now());

  const completionTask = computed(() => (completion.value ? liveTask(completion.value.fallback) : null));
  const members = computed<CompletionMember[]>(() => {
    void reminderVersion.value;
    const task = completionTask.value;
    if (!task) return [];
    const { reminders: entries, sending } = reminders.forTask(task.id);
    return completionMembers(task, {
      currentUserId: auth.userId,
      friendIds: new Set(friends.friends.map((friend) => friend.user_id)),
      pendingRequestIds: new Set(friends.outgoingRequests.filter((request) => request.status === 'pending').map((request) => request.recipient.id)),
      sendingRequestIds: sendingFriendIds.value,
      reminders: entries,
      sendingReminderIds: sending,
      displayName: (id) => (id === auth.userId ? '我' : friends.getUserDisplayName(id)),
      phoneOf: (id) => friends.userSummariesById[id]?.phone ?? '',
      now: now.value,
    });
  });
  const badge = computed(() => (completionTask.value ? completionBadge(completionTask.value, members.value) : { done: 0, total: 0 }));

  function openCompletionPopover(request: { event: MouseEvent; task: AnyTask }): void {
    closeAll();
    const task = liveTask(request.task);
    if (task.completionTotal <= 1) {
      toast.info('暂无完成明细');
      return;
    }
    now.value = Date.now();
    completion.value = { taskId: task.id, fallback: task, placement: anchorPlacement(request.event, FLOATING.completion) };
  }

  function remind(member: CompletionMember): void {
    const task = completionTask.value;
    if (!task) return;
    void reminders.remind(task.id, member, () => {
      now.value = Date.now();
      reminderVersion.value += 1;
    });
  }

  const friendRequest = shallowRef<{ member: CompletionMember; title: string } | null>(null);
  function addFriend(member: CompletionMember): void {
    friendRequest.value = { member, title: completionTask.value?.title ?? '' };
  }
  function markSending(memberId: string, sending: boolean): void {
    const next = new Set(sendingFriendIds.value);
    if (sending) next.add(memberId);
    else next.delete(memberId);
    sendingFriendIds.value = next;
  }

  // Sharing a task.
  const share = reactive<{ open: boolean; summary: string; state: ShareState; url: string }>({ open: false, summary: '', state: 'generating', url: '' });
  let shareGeneration = 0;
  async function shareTask(task: AnyTask): Promise<void> {
    const generation = ++shareGeneration;
    Object.assign(share, { open: true, summary: task.title.trim() || '任务协作邀请', state: 'generating', url: '' });
    if (!auth.isAuthenticated) {
      share.state = 'failed';
      return;
    }
    try {
      const url = await createTaskInvitation(task.id);
      if (generation !== shareGeneration || !share.open) return;
      Object.assign(share, { state: 'ready', url });
    } catch (error) {
      if (generation !== shareGeneration) return;
      share.state = 'failed';
      toast.error(errorDisplayText(error, '创建任务邀请链接失败'));
    }
  }
  function closeShare(): void {
    share.open = false;
    shareGeneration += 1;
  }

  function closeAll(): void {
    picker.value = null;
    completion.value = null;
  }

  const provider: TaskSharingProvider = {
    shareTask: (task) => void shareTask(task),
    openParticipantPicker: (request) => openParticipantPicker(request as { event: MouseEvent; task: AnyTask; form?: DetailForm }),
    openCompletionPopover: (request) => openCompletionPopover(request as { event: MouseEvent; task: AnyTask }),
    closeAll,
  };

  return {
    provider,
    friends,
    picker,
    pickerCandidates,
    changeParticipants,
    completion,
    members,
    badge,
    remind,
    friendRequest,
    addFriend,
    markSending,
    share,
    closeShare,
    closeAll,
  };
}

export type TaskSharing = ReturnType<typeof useTaskSharing>;
