// Reads one file field out of a multipart/form-data body that was buffered whole.

export interface FormFile {
  filename: string;
  /** The type the client claimed; never trusted for what the bytes are. */
  declaredType: string;
  data: Buffer;
}

const HEADER_END = Buffer.from("\r\n\r\n");

export function boundaryOf(contentType: string | undefined): string | null {
  const match = /boundary=(?:"([^"]{1,70})"|([^;\s]{1,70}))/i.exec(contentType ?? "");
  return match ? (match[1] ?? match[2]) : null;
}

/** The first part named `field` that carries a file, or null when the body has none. */
export function formFile(body: Buffer, boundary: string, field: string): FormFile | null {
  const delimiter = Buffer.from(`--${boundary}`);
  const nextDelimiter = Buffer.from(`\r\n--${boundary}`);
  let start = body.indexOf(delimiter);
  while (start >= 0) {
    const partStart = start + delimiter.length;
    // "--" after a delimiter closes the body.
    if (body.subarray(partStart, partStart + 2).toString() === "--") return null;
    const headerEnd = body.indexOf(HEADER_END, partStart);
    if (headerEnd < 0) return null;
    const end = body.indexOf(nextDelimiter, headerEnd + HEADER_END.length);
    if (end < 0) return null;
    const headers = body.subarray(partStart, headerEnd).toString("utf8");
    const disposition = /content-disposition:\s*form-data;([^\r\n]*)/i.exec(headers)?.[1] ?? "";
    const name = /\bname="([^"]*)"/i.exec(disposition)?.[1];
    const filename = /\bfilename="([^"]*)"/i.exec(disposition)?.[1];
    if (name === field && filename !== undefined) {
      return {
        filename,
        declaredType: /content-type:\s*([^\r\n;]+)/i.exec(headers)?.[1]?.trim() ?? "",
        data: body.subarray(headerEnd + HEADER_END.length, end),
      };
    }
    start = end + 2;
  }
  return null;
}
