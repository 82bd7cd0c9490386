import AjvModule from "ajv";
import type { FastifySchemaCompiler } from "fastify";

// ajv ships as CommonJS with a default export.
const Ajv = AjvModule as unknown as typeof AjvModule.default;

// Query strings and path segments are text on the wire, so numbers there are converted.
const coercing = new Ajv({ coerceTypes: true, useDefaults: true, allErrors: false, strict: false });
// Bodies are JSON: a string where a number belongs is a malformed request, not something to guess at.
const strict = new Ajv({ coerceTypes: false, useDefaults: false, allErrors: false, strict: false });

export const validatorCompiler: FastifySchemaCompiler<object> = ({ schema, httpPart }) => {
  const ajv = httpPart === "body" ? strict : coercing;
  return ajv.compile(schema) as ReturnType<FastifySchemaCompiler<object>>;
};
