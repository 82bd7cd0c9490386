// Answer schemas: the service serialises an answer through its schema, so a field that is not
// listed never reaches the page, whatever a record happens to hold.

export const text = { type: "string" } as const;
export const nullableText = { type: ["string", "null"] } as const;
export const time = { type: "integer" } as const;
export const nullableTime = { type: ["integer", "null"] } as const;
export const flag = { type: "boolean" } as const;
export const number = { type: "number" } as const;

type Properties = Record<string, unknown>;

/** An object answer with exactly these fields, all of them present. */
export function recordSchema<P extends Properties>(properties: P) {
  return { type: "object", properties, required: Object.keys(properties), additionalProperties: false } as const;
}

/** The 200 answer: the success envelope around `data`. */
export function okResponse(data: unknown) {
  return {
    200: {
      type: "object",
      properties: { code: { type: "integer" }, msg: text, data },
      required: ["code", "msg", "data"],
    },
  } as const;
}

/** A page of a list, as every list route answers it. */
export function pageSchema(item: unknown) {
  return recordSchema({
    items: { type: "array", items: item },
    total: { type: "integer" },
    page: { type: "integer" },
    page_size: { type: "integer" },
    has_next: flag,
  });
}
