// The board's view settings kept on the service.
import { clearBoardError, setBoardError, type BoardContext } from './board-context';

export const LOAD_SETTINGS_FAILED_TEXT = 'Load settings failed';
export const SAVE_SETTINGS_FAILED_TEXT = 'Save settings failed';

export type TaskBoardSettings = Record<string, unknown>;

export async function loadTaskBoardSettingsRemote(ctx: BoardContext): Promise<TaskBoardSettings | null> {
  if (!ctx.token()) return null;
  try {
    const settings = await ctx.api.getTaskBoardSettings();
    clearBoardError(ctx);
    return settings;
  } catch {
    setBoardError(ctx, LOAD_SETTINGS_FAILED_TEXT);
    return null;
  }
}

/** Sends the settings object as it is; the board decides its fields. */
export async function saveTaskBoardSettingsRemote(ctx: BoardContext, settings: TaskBoardSettings): Promise<TaskBoardSettings | null> {
  if (!ctx.token()) return null;
  try {
    const saved = await ctx.api.patchTaskBoardSettings(settings);
    clearBoardError(ctx);
    return saved;
  } catch {
    setBoardError(ctx, SAVE_SETTINGS_FAILED_TEXT);
    return null;
  }
}
