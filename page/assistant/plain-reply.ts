// Replies in which Markdown finds nothing to format and no address to link, rendered as the
// Markdown renderer renders them (a paragraph per blank-line gap, a line break at each newline)
// without running it: its first run compiles its many rules, a cost the greeting on the first
// screen, and every plain sentence after it, need not pay.

// Ideographs, CJK and full-width punctuation, general punctuation (dashes, quotes, ellipsis),
// ASCII letters and digits, and the few ASCII marks that mean nothing in Markdown; spaces and
// newlines are checked by line below. No ":" "@" "." (addresses and list numbers), no "<" "&"
// (markup), no "*" "_" "~" "`" "#" "-" "+" "|" "[" "\\" ">" "=" "(" ")" (formatting).
const PLAIN_CHARACTERS = /^[\u4e00-\u9fff\u3001-\u303f\uff01-\uff5e\u2010-\u2027\u00b7A-Za-z0-9,!?;% \n]*$/;

/** The reply's HTML when it is plain text as above, else null (the Markdown renderer's job). */
export function plainReplyHtml(text: string): string | null {
  if (text === '' || !PLAIN_CHARACTERS.test(text)) return null;
  let html = '';
  for (const paragraph of text.split(/\n{2,}/)) {
    const lines = paragraph.split('\n');
    // Blank, indented or space-ended lines have meanings of their own (code, hard breaks).
    if (lines.some((line) => line === '' || line.trim() !== line)) return null;
    html += `<p>${lines.join('<br>')}</p>\n`;
  }
  return html;
}
