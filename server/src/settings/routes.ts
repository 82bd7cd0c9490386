import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn, type RouteConfig } from "../http/auth.js";
import { badRequest, ok } from "../http/envelope.js";
import { SETTINGS_BODY_LIMIT_BYTES, settingsErrorHandler } from "./body.js";
import { readSettings, writeSettings } from "./store.js";

export const DEFAULT_SETTINGS = {
  launch_at_startup: false,
  floating_card_enabled: true,
  global_shortcut: "Ctrl+Alt+Space" as string | null,
  work_time_start: "09:00",
  work_time_end: "18:00",
  default_reminder_minutes: 0,
  reminder_sound: "default",
  auto_update_enabled: true,
};

const clockTime = { type: "string", pattern: "^([01][0-9]|2[0-3]):[0-5][0-9]$" };

const settingsSchema = {
  type: "object",
  additionalProperties: false,
  properties: {
    launch_at_startup: { type: "boolean" },
    floating_card_enabled: { type: "boolean" },
    global_shortcut: { type: ["string", "null"], maxLength: 64 },
    work_time_start: clockTime,
    work_time_end: clockTime,
    default_reminder_minutes: { type: "integer", minimum: 0, maximum: 525_600 },
    reminder_sound: { type: "string", enum: ["default", "ding", "chime", "silent"] },
    auto_update_enabled: { type: "boolean" },
  },
};

export const DEFAULT_BOARD_SETTINGS = {
  view: "list",
  sort: "manual" as string | null,
  group_by: "custom",
  visible_fields: ["start", "due", "participants", "status", "priority", "subtaskProgress"],
  filters: {} as Record<string, unknown>,
};

const boardSettingsSchema = {
  type: "object",
  additionalProperties: false,
  properties: {
    view: { type: "string", maxLength: 32 },
    sort: { type: ["string", "null"], maxLength: 32 },
    group_by: { type: "string", maxLength: 32 },
    visible_fields: { type: "array", maxItems: 64, items: { type: "string", maxLength: 64 } },
    filters: { type: "object" },
  },
};

export function registerSettingsRoutes(api: FastifyInstance, ctx: AppContext): void {
  const invalidSettings: RouteConfig = { validationCode: "INVALID_SETTINGS" };

  api.get("/me/settings", async (request) => {
    const stored = await readSettings(ctx.db, signedIn(request).user.id, "settings");
    return ok({ ...DEFAULT_SETTINGS, ...stored });
  });

  api.patch<{ Body: Partial<typeof DEFAULT_SETTINGS> }>(
    "/me/settings",
    { config: invalidSettings, bodyLimit: SETTINGS_BODY_LIMIT_BYTES, errorHandler: settingsErrorHandler, schema: { body: settingsSchema } },
    async (request) => {
      const userId = signedIn(request).user.id;
      const merged = { ...DEFAULT_SETTINGS, ...(await readSettings(ctx.db, userId, "settings")), ...request.body };
      if (merged.work_time_start >= merged.work_time_end) {
        throw badRequest("INVALID_SETTINGS", "work_time_end must be after work_time_start");
      }
      await writeSettings(ctx.db, ctx.clock, userId, "settings", merged);
      return ok(merged);
    },
  );

  api.get("/me/task-board-settings", async (request) => {
    const stored = await readSettings(ctx.db, signedIn(request).user.id, "task_board_settings");
    return ok({ ...DEFAULT_BOARD_SETTINGS, ...stored });
  });

  api.patch<{ Body: Partial<typeof DEFAULT_BOARD_SETTINGS> }>(
    "/me/task-board-settings",
    { config: invalidSettings, bodyLimit: SETTINGS_BODY_LIMIT_BYTES, errorHandler: settingsErrorHandler, schema: { body: boardSettingsSchema } },
    async (request) => {
      const userId = signedIn(request).user.id;
      const merged = {
        ...DEFAULT_BOARD_SETTINGS,
        ...(await readSettings(ctx.db, userId, "task_board_settings")),
        ...request.body,
      };
      await writeSettings(ctx.db, ctx.clock, userId, "task_board_settings", merged);
      return ok(merged);
    },
  );
}
