// Every failure code the reference service can answer has a text of its own, so a user never
// reads a bare upper-case code. The codes are read from the service's source.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { serviceErrorText } from './service-errors';

const SERVICE_SOURCE = join(__dirname, '..', '..', 'server', 'src');

// A code is raised through the envelope helpers, a ServiceError, a route's validation code, or
// the table of framework statuses; forbidden() and notFound() carry fixed codes.
const CODE_PATTERNS = [
  /\b(?:badRequest|conflict|tooManyRequests|unauthorized)\(\s*"([A-Z][A-Z0-9_]+)"/g,
  /new ServiceError\(\s*\d+,\s*"([A-Z][A-Z0-9_]+)"/g,
  /validationCode:\s*"([A-Z][A-Z0-9_]+)"/g,
  /^\s*\d{3}:\s*"([A-Z][A-Z0-9_]+)",$/gm,
];
const FIXED_CODES = ['FORBIDDEN', 'NOT_FOUND', 'INVALID_REQUEST', 'INTERNAL'];

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return entry.name.endsWith('.ts') ? [path] : [];
  });
}

function serviceCodes(): string[] {
  const codes = new Set(FIXED_CODES);
  for (const file of sourceFiles(SERVICE_SOURCE)) {
    const text = readFileSync(file, 'utf8');
    for (const pattern of CODE_PATTERNS) {
      for (const [, code] of text.matchAll(pattern)) if (code) codes.add(code);
    }
  }
  return [...codes].sort();
}

describe('texts for the service codes', () => {
  it('finds the codes in the service source', () => {
    const codes = serviceCodes();
    expect(codes).toEqual(expect.arrayContaining(['AVATAR_TOO_LARGE', 'VERIFICATION_CODE_LOCKED', 'INVALID_SETTINGS', 'PAYLOAD_TOO_LARGE']));
  });

  it('every code the service answers shows a Chinese text', () => {
    const untranslated = serviceCodes().filter((code) => !/[\u4e00-\u9fff]/.test(serviceErrorText(code)));
    expect(untranslated).toEqual([]);
  });
});
