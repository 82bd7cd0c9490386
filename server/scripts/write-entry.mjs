// The build compiles the service together with the assistant rules it shares with the page, so
// its output sits under dist/server/; this keeps the long-standing entry dist/src/main.js.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const dist = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "dist");
fs.mkdirSync(path.join(dist, "src"), { recursive: true });
fs.writeFileSync(path.join(dist, "src", "main.js"), 'import "../server/src/main.js";\n');
