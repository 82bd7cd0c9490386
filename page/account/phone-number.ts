// Phone numbers and verification codes as the user types them.

export const PHONE_LENGTH = 11;
export const CODE_LENGTH = 6;

const VALID_PHONE = /^1[3-9]\d{9}$/;

function digitsOf(text: string, limit: number): string {
  return text.replace(/\D/g, '').slice(0, limit);
}

/** The digits of a typed phone number, at most 11. */
export function phoneDigits(text: string): string {
  return digitsOf(text, PHONE_LENGTH);
}

/** The digits of a typed or pasted code, at most 6. */
export function codeDigits(text: string): string {
  return digitsOf(text, CODE_LENGTH);
}

/** Groups the digits 3-4-4 with blanks: "139 1234 5678". */
export function formatPhone(digits: string): string {
  return [digits.slice(0, 3), digits.slice(3, 7), digits.slice(7, 11)].filter(Boolean).join(' ');
}

export function isValidPhone(digits: string): boolean {
  return VALID_PHONE.test(digits);
}

/** "139****5678". */
export function maskPhone(digits: string): string {
  return `${digits.slice(0, 3)}****${digits.slice(-4)}`;
}
