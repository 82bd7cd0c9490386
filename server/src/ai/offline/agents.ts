import type { ChatMessage } from "../request.js";

export type AgentKey =
  | "intent"
  | "todoIntent"
  | "clarify"
  | "todoExecutor"
  | "applyReview"
  | "finalResponse"
  | "suggestions"
  | "chat"
  | "memo"
  | "dotodoReview"
  | "dotodo"
  | "todayNextStep";

/** The opening line of each agent's instruction, which names the agent. */
export const AGENT_OPENINGS: ReadonlyArray<readonly [AgentKey, string]> = [
  ["intent", "你是 Quorvel 的意图识别器。你的唯一任务是判断用户这一轮输入应该进入哪条链路。"],
  ["todoIntent", "你是 Quorvel 的 todo 二级意图识别器。一级意图已经确定为 todo，你只判断用户要对任务数据做哪类动作。"],
  ["clarify", "新增硬性规则：你必须同时判断澄清字段和风险字段，但两者不能混用。"],
  ["todoExecutor", "你是 Quorvel 的 todo 执行器。你只根据前置 agent 的 todoIntent 与 clarification 结果生成结构化执行结果。"],
  ["applyReview", "你是 Quorvel 的应用后任务纠偏检查器。任务已经应用入库，你只做事后风险提醒，不阻断、不创建、不修改、不删除任务。"],
  ["finalResponse", "你是 Quorvel 的最终回复整理器。你的任务是把前面 agent 的结构化结果整理成用户能直接看的中文自然语言回复。"],
  ["suggestions", "你是 Quorvel 的建议生成器。你要根据用户输入、意图、结构化处理结果和任务上下文，生成 3 条用户点击后可以直接发送的中文建议。"],
  ["chat", "你是 Quorvel 的对话助手。你的目标是直接回答用户问题，语言简洁、自然、可执行。"],
  ["memo", "你是 Quorvel 的备忘录创建回复 agent。用户已经被识别为想创建或保存备忘录。"],
  ["dotodoReview", "你是 Quorvel 的 dotodo 执行前审查 agent。你的任务不是执行，而是判断这个“帮我执行”请求是否可以执行、是否高风险、是否需要用户先补充信息或确认风险。"],
  ["dotodo", "你是 Quorvel 的任务执行助手。你的目标不是创建任务卡片，而是帮助用户实际推进或完成当前事项。"],
  ["todayNextStep", "你是 Quorvel 的今日任务 Next Step 拆解 agent。你的任务是为一个未完成任务或子任务生成一个最容易启动、最能降低用户下一步思考成本的具体切入口。"],
];

const BY_OPENING = new Map(AGENT_OPENINGS.map(([key, opening]) => [opening, key]));

/** The agent whose opening line is the whole first line of the first system message, if any. */
export function recogniseAgent(messages: readonly ChatMessage[]): AgentKey | null {
  const system = messages.find((message) => message.role === "system");
  if (!system) return null;
  const firstLine = system.content.split("\n", 1)[0].trim();
  return BY_OPENING.get(firstLine) ?? null;
}
