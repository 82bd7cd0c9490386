import type { ChatMessage } from "../request.js";
import type { AgentKey } from "./agents.js";
import { type LocalNow, localNowOf } from "./calendar.js";

export type JsonObject = Record<string, unknown>;

export function isJsonObject(value: unknown): value is JsonObject {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/** What an agent call gives the offline responder to work with. */
export interface AgentCall {
  agent: AgentKey;
  instruction: string;
  /** The context message's JSON line ({userPreferences, taskFieldSchema, persistedTasks, draftTasks}). */
  context: JsonObject;
  /** The last user message as sent. */
  input: string;
  /** The user message read as a JSON object, for agents whose input is one; else null. */
  inputJson: JsonObject | null;
  now: LocalNow;
}

function parseObject(text: string): JsonObject | null {
  const first = text.indexOf("{");
  const last = text.lastIndexOf("}");
  if (first < 0 || last <= first) return null;
  try {
    const value: unknown = JSON.parse(text.slice(first, last + 1));
    return isJsonObject(value) ? value : null;
  } catch {
    return null;
  }
}

function contextOf(messages: readonly ChatMessage[]): JsonObject {
  const systems = messages.filter((message) => message.role === "system").slice(1);
  for (const message of systems) {
    for (const line of message.content.split("\n")) {
      if (!line.trim().startsWith("{")) continue;
      const parsed = parseObject(line);
      if (parsed) return parsed;
    }
  }
  return {};
}

/**
 * What a user may type is a sentence or a few memos; the word rules read no more than this, which
 * also keeps their patterns fast on a hostile megabyte of input.
 */
export const MAX_READ_CHARACTERS = 4000;

const bounded = (text: string) => (text.length > MAX_READ_CHARACTERS ? text.slice(0, MAX_READ_CHARACTERS) : text);

export function readAgentCall(agent: AgentKey, messages: readonly ChatMessage[], clockSeconds: number): AgentCall {
  const instruction = messages.find((message) => message.role === "system")?.content ?? "";
  const input = [...messages].reverse().find((message) => message.role === "user")?.content ?? "";
  const inputJson = input.trim().startsWith("{") ? parseObject(input) : null;
  if (inputJson && typeof inputJson.userInput === "string") inputJson.userInput = bounded(inputJson.userInput);
  return {
    agent,
    instruction,
    context: contextOf(messages),
    input: bounded(input),
    inputJson,
    now: localNowOf(bounded(instruction), clockSeconds),
  };
}

export function textOf(value: unknown): string {
  return typeof value === "string" ? value.trim() : typeof value === "number" && Number.isFinite(value) ? String(value) : "";
}

export function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

export function objectOf(value: unknown): JsonObject {
  return isJsonObject(value) ? value : {};
}
