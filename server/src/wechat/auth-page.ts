import type { FastifyReply } from "fastify";

const HTML_ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (character) => HTML_ESCAPES[character]);
}

/** The app's own scheme and pages on the loopback host, which show the authorisation page in a frame. */
const BUILT_IN_FRAME_ANCESTORS = [
  "'self'",
  "app://localhost",
  "http://localhost:*",
  "http://127.0.0.1:*",
  "https://localhost:*",
  "https://127.0.0.1:*",
];

/** Only plain origins may join the policy, so a configured value cannot add directives. */
function frameAncestors(extraOrigins: string[]): string {
  const extra = extraOrigins.filter((origin) => /^[a-z][a-z0-9+.-]*:\/\/[^\s;,'"]+$/i.test(origin));
  return [...BUILT_IN_FRAME_ANCESTORS, ...extra].join(" ");
}

const STYLE = `
body{margin:0;font:12px/1.4 -apple-system,"PingFang SC","Microsoft YaHei",sans-serif;color:#1f2329;background:#fff}
main{box-sizing:border-box;width:100%;min-height:100vh;padding:8px;display:flex;flex-direction:column;gap:6px;justify-content:center}
h1{margin:0;font-size:13px}
p{margin:0;color:#646a73}
label{display:flex;flex-direction:column;gap:2px}
input{font:inherit;padding:3px 4px;border:1px solid #d0d3d6;border-radius:4px}
.actions{display:flex;gap:6px}
button{flex:1;font:inherit;padding:4px 0;border:0;border-radius:4px;cursor:pointer}
.approve{background:#07c160;color:#fff}
.refuse{background:#f2f3f5;color:#1f2329}`;

/**
 * Sends a small page shown inside the sign-in dialog's frame: no scripts, no outside resources,
 * forms post back to this service only, and the address (which carries the state) is not passed on.
 */
export function sendAuthPage(reply: FastifyReply, status: number, title: string, bodyHtml: string, extraOrigins: string[]) {
  const html = `<!doctype html>
<html lang="zh-CN">
<head><meta charset="utf-8"><meta name="viewport" content="width=device-width,initial-scale=1"><title>${escapeHtml(title)}</title><style>${STYLE}</style></head>
<body><main>${bodyHtml}</main></body>
</html>`;
  return reply
    .status(status)
    .header("Content-Type", "text/html; charset=utf-8")
    .header(
      "Content-Security-Policy",
      `default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; base-uri 'none'; frame-ancestors ${frameAncestors(extraOrigins)}`,
    )
    .header("Referrer-Policy", "no-referrer")
    .header("Cache-Control", "no-store")
    .header("X-Content-Type-Options", "nosniff")
    .send(html);
}

/** A page that only reports an outcome. */
export function sendResultPage(reply: FastifyReply, status: number, heading: string, text: string, extraOrigins: string[]) {
  return sendAuthPage(reply, status, heading, `<h1>${escapeHtml(heading)}</h1><p>${escapeHtml(text)}</p>`, extraOrigins);
}
