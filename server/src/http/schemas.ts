// Route schemas several features share, written once.

/** Ids are service-made UUIDs; anything longer is not one of ours. */
export const idText = { type: "string", maxLength: 64 } as const;
const nullableId = { type: ["string", "null"], maxLength: 64 } as const;

export const idParams = { type: "object", properties: { id: idText } } as const;
export type IdParams = { Params: { id: string } };

/** A record's place in a manual order: right after `previous_{kind}_id`, else right before `next_{kind}_id`. */
export function moveBody<Kind extends string>(kind: Kind) {
  return {
    type: "object",
    properties: { [`previous_${kind}_id`]: nullableId, [`next_${kind}_id`]: nullableId },
  } as const;
}
export type MoveBody<Kind extends string> = { [Key in `previous_${Kind}_id` | `next_${Kind}_id`]?: string | null };

/** A required name or title; blank and invisible-only texts are refused by requiredText where it is read. */
export function textSchema(maxLength: number) {
  return { type: "string", maxLength } as const;
}
