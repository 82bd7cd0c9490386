// Assistant replies are untrusted text: Markdown is rendered, then everything but a few text
// tags and link attributes is removed, and a click on a link never moves the window.
import DOMPurify from 'dompurify';
import { Marked } from 'marked';
import { plainReplyHtml } from './plain-reply';

export const REPLY_TAGS = ['p', 'br', 'strong', 'em', 'del', 'ul', 'ol', 'li', 'blockquote', 'code', 'pre', 'a', 'h1', 'h2', 'h3', 'hr'];
export const REPLY_ATTRIBUTES = ['href', 'target', 'rel'];

const markdown = new Marked({ gfm: true, breaks: true, async: false });

function renderSanitised(text: string): string {
  // Plain text holds no markup to sanitise.
  const plain = plainReplyHtml(text);
  if (plain !== null) return plain;
  const html = markdown.parse(text, { async: false });
  return DOMPurify.sanitize(html, {
    ALLOWED_TAGS: REPLY_TAGS,
    ALLOWED_ATTR: REPLY_ATTRIBUTES,
    ALLOW_DATA_ATTR: false,
    ALLOW_ARIA_ATTR: false,
    // Only addresses the system browser may open; anything else loses its href.
    ALLOWED_URI_REGEXP: /^(?:https?:|mailto:)/i,
  });
}

// Replies (and finished blocks of streaming ones) already rendered, by their text, least recently
// used first: a conversation shown again, after a tab switch or when earlier messages scroll in,
// is not parsed and sanitised again.
const rendered = new Map<string, string>();
const RENDERED_KEPT = 400;

/** The reply as HTML that holds only the allowed tags and attributes. */
export function renderReplyHtml(text: string): string {
  let html = rendered.get(text);
  if (html === undefined) {
    html = renderSanitised(text);
    if (rendered.size >= RENDERED_KEPT) rendered.delete(rendered.keys().next().value!);
  } else {
    rendered.delete(text);
  }
  rendered.set(text, html);
  return html;
}

/**
 * A reply while it streams, as pieces of HTML: its finished blocks (split at blank lines) each
 * rendered once, then its last block, the only piece that changes as text arrives. Every piece is
 * sanitised on its own, so joined they hold only allowed markup. A code fence may span blank
 * lines; a reply that has one renders whole. The finished reply is rendered whole with
 * renderReplyHtml.
 */
export function renderStreamingReplyBlocks(text: string): string[] {
  const cut = text.lastIndexOf('\n\n');
  if (cut < 0 || text.includes('```')) return [renderSanitised(text)];
  const pieces: string[] = [];
  for (const block of text.slice(0, cut).split(/\n{2,}/)) if (block.trim() !== '') pieces.push(renderReplyHtml(block));
  // The last block grows with every frame: kept out of the cache, which it would only fill.
  pieces.push(renderSanitised(text.slice(cut + 2)));
  return pieces;
}

/** The address a reply link may open outside the app, or null: only http, https and mailto. */
export function externalLinkTarget(href: string | null | undefined): string | null {
  if (!href) return null;
  let url: URL;
  try {
    url = new URL(href.trim());
  } catch {
    return null;
  }
  return url.protocol === 'http:' || url.protocol === 'https:' || url.protocol === 'mailto:' ? url.href : null;
}

/**
 * Handles a click inside a rendered reply: a link never navigates the window; an outside address
 * goes to `open` (the system browser), any other is dropped. Answers whether a link was hit.
 */
export function handleReplyClick(event: MouseEvent, open: (url: string) => void): boolean {
  const target = event.target;
  const element = target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
  const link = element?.closest('a');
  if (!link) return false;
  event.preventDefault();
  const url = externalLinkTarget(link.getAttribute('href'));
  if (url) open(url);
  return true;
}
