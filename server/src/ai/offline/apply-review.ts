import { type AgentCall, isJsonObject, listOf, objectOf, textOf } from "./agent-call.js";
import { type ContextTask, draftTasksOf, persistedTasksOf } from "./context-tasks.js";

/** Two tasks closer than this (end to start) are worth a word. */
export const TOO_CLOSE_SECONDS = 15 * 60;

interface AppliedTask {
  action: string;
  ids: string[];
  title: string;
  group: string;
  startAt: number | null;
  dueAt: number | null;
}

interface Issue {
  type: "time_conflict" | "too_close" | "possible_duplicate" | "missing_time";
  message: string;
  relatedTaskId: string;
  relatedTaskTitle: string;
}

function seconds(value: unknown): number | null {
  if (typeof value !== "number" || !Number.isFinite(value) || value <= 0) return null;
  return value > 1e10 ? Math.floor(value / 1000) : value;
}

function appliedTasksOf(input: string): AppliedTask[] {
  const first = input.indexOf("{");
  if (first < 0) return [];
  try {
    const parsed: unknown = JSON.parse(input.slice(first, input.lastIndexOf("}") + 1));
    return listOf(objectOf(parsed).appliedTasks)
      .filter(isJsonObject)
      .map((task) => ({
        action: textOf(task.action) || "create",
        ids: [textOf(task.id), textOf(task.draftId), textOf(task.remoteTaskId)].filter(Boolean),
        title: textOf(task.title),
        group: textOf(task.group),
        startAt: seconds(task.startAt),
        dueAt: seconds(task.dueAt),
      }));
  } catch {
    return [];
  }
}

const squeeze = (text: string) => text.replace(/[\s，,。.！!？?「」“”]/g, "").toLowerCase();

function similarTitles(a: string, b: string): boolean {
  const left = squeeze(a);
  const right = squeeze(b);
  return left.length > 0 && right.length > 0 && (left === right || (Math.min(left.length, right.length) >= 2 && (left.includes(right) || right.includes(left))));
}

function checkOne(applied: AppliedTask, others: ContextTask[]): Issue[] {
  if (applied.startAt === null || applied.dueAt === null) {
    return [{ type: "missing_time", message: `「${applied.title}」缺少${applied.startAt === null ? "开始" : "结束"}时间`, relatedTaskId: "", relatedTaskTitle: "" }];
  }
  const issues: Issue[] = [];
  for (const other of others) {
    if (other.startAt === null || other.dueAt === null) continue;
    const related = { relatedTaskId: other.id, relatedTaskTitle: other.title };
    // Full moments are compared: the same clock time on another day is no conflict.
    if (applied.startAt < other.dueAt && other.startAt < applied.dueAt) {
      issues.push({ type: "time_conflict", message: `「${applied.title}」与「${other.title}」时间重叠`, ...related });
    } else {
      const gap = applied.startAt >= other.dueAt ? applied.startAt - other.dueAt : other.startAt - applied.dueAt;
      if (gap < TOO_CLOSE_SECONDS) issues.push({ type: "too_close", message: `「${applied.title}」与「${other.title}」间隔不到 15 分钟`, ...related });
    }
    if (similarTitles(applied.title, other.title) && Math.abs(applied.startAt - other.startAt) < 86_400 && (applied.group === "" || other.group === "" || applied.group === other.group)) {
      issues.push({ type: "possible_duplicate", message: `「${applied.title}」可能与「${other.title}」重复`, ...related });
    }
  }
  return issues;
}

/** The checks after an apply: overlaps, gaps under 15 minutes, likely duplicates and missing times. */
export function reviewApplied(call: AgentCall) {
  const input = textOf(call.inputJson?.userInput) || call.input;
  const applied = appliedTasksOf(input);
  if (applied.length > 0 && applied.every((task) => task.action === "delete")) {
    return { severity: "none", issues: [], suggestedAdjustments: [], summary: "已应用删除，无需检查时间冲突" };
  }
  const everyone = [...persistedTasksOf(call), ...draftTasksOf(call).filter((task) => task.applied)];
  const isSelf = (task: AppliedTask, other: ContextTask) => task.ids.includes(other.id) || (other.remoteTaskId !== "" && task.ids.includes(other.remoteTaskId));
  const seen = new Set<string>();
  const issues = applied
    .filter((task) => task.action !== "delete")
    .flatMap((task) => checkOne(task, everyone.filter((other) => !isSelf(task, other))).map((issue) => ({ issue, title: task.title })))
    .filter(({ issue, title }) => {
      // Two applied tasks that clash would otherwise be reported from both sides.
      const key = [issue.type, ...[title, issue.relatedTaskTitle].sort()].join("|");
      if (seen.has(key)) return false;
      seen.add(key);
      return true;
    })
    .map(({ issue }) => issue);
  const warning = issues.some((issue) => issue.type === "time_conflict" || issue.type === "possible_duplicate");
  return {
    severity: issues.length === 0 ? "none" : warning ? "warning" : "info",
    issues,
    suggestedAdjustments: [],
    summary: issues.length === 0 ? "未发现时间冲突、时间过近或重复" : `发现 ${issues.length} 个需要留意的问题`,
  };
}

export function answerApplyReview(call: AgentCall): string {
  return JSON.stringify(reviewApplied(call));
}
