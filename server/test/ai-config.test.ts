import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { ConfigError, DEFAULT_AI_LIMITS, loadAiConfig } from "../src/config.js";

test("the model settings: both or neither, a key from the variable or a file, never in the clear to another host", () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-ai-config-"));
  try {
    const keyFile = path.join(folder, "key");
    fs.writeFileSync(keyFile, "sk-from-file\n");
    const emptyFile = path.join(folder, "empty");
    fs.writeFileSync(emptyFile, "\n");
    const model = { QUORVEL_AI_BASE_URL: "https://models.example.test/v1/", QUORVEL_AI_MODEL: "m1" };

    assert.deepEqual(loadAiConfig({}), { upstream: null, limits: DEFAULT_AI_LIMITS });
    assert.deepEqual(loadAiConfig({ ...model, QUORVEL_AI_API_KEY: " sk-1 " }).upstream, { baseUrl: "https://models.example.test/v1", apiKey: "sk-1", model: "m1" });
    assert.equal(loadAiConfig({ ...model, QUORVEL_AI_API_KEY_FILE: keyFile }).upstream?.apiKey, "sk-from-file");
    assert.equal(loadAiConfig({ QUORVEL_AI_BASE_URL: "http://127.0.0.1:8080/v1", QUORVEL_AI_MODEL: "m1", QUORVEL_AI_API_KEY: "k" }).upstream?.baseUrl, "http://127.0.0.1:8080/v1");
    assert.equal(loadAiConfig({ QUORVEL_AI_BASE_URL: "http://models.lan/v1", QUORVEL_AI_MODEL: "m1" }).upstream?.apiKey, null);
    assert.equal(loadAiConfig({ QUORVEL_AI_MAX_CONCURRENT: "2", QUORVEL_AI_DAILY_TOKENS: "500" }).limits.maxConcurrentCalls, 2);

    const refused: Array<[string, NodeJS.ProcessEnv]> = [
      ["model without base URL", { QUORVEL_AI_MODEL: "m1" }],
      ["base URL without model", { QUORVEL_AI_BASE_URL: "https://models.example.test/v1" }],
      ["key without a model", { QUORVEL_AI_API_KEY: "k" }],
      ["key and key file", { ...model, QUORVEL_AI_API_KEY: "k", QUORVEL_AI_API_KEY_FILE: keyFile }],
      ["missing key file", { ...model, QUORVEL_AI_API_KEY_FILE: path.join(folder, "absent") }],
      ["empty key file", { ...model, QUORVEL_AI_API_KEY_FILE: emptyFile }],
      ["key over plain http to another host", { QUORVEL_AI_BASE_URL: "http://models.example.test/v1", QUORVEL_AI_MODEL: "m1", QUORVEL_AI_API_KEY: "k" }],
      ["not a web address", { QUORVEL_AI_BASE_URL: "ftp://models.example.test", QUORVEL_AI_MODEL: "m1" }],
      ["zero concurrent calls", { QUORVEL_AI_MAX_CONCURRENT: "0" }],
      ["a limit that is not a number", { QUORVEL_AI_DAILY_CALLS: "many" }],
    ];
    for (const [name, env] of refused) {
      assert.throws(() => loadAiConfig(env), ConfigError, name);
      try {
        loadAiConfig(env);
      } catch (error) {
        assert.ok(!(error as Error).message.includes("sk-from-file"), name);
      }
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
