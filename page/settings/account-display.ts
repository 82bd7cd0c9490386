// How the settings view names the account: display name, avatar initial, short id, masked phone.

function digitsOf(phone: unknown): string {
  return typeof phone === 'string' ? phone.replace(/\D/g, '') : '';
}

/** The settings nickname, else the account's, else "用户" and the phone's last four digits. */
export function displayName(settingsNickname: string, accountNickname: unknown, phone: unknown): string {
  const own = settingsNickname.trim();
  if (own !== '') return own;
  const account = typeof accountNickname === 'string' ? accountNickname.trim() : '';
  if (account !== '') return account;
  return `用户${digitsOf(phone).slice(-4)}`;
}

/** The first character upper-cased, "A" for an empty name. */
export function avatarInitial(name: string): string {
  const first = [...name.trim()][0];
  return first ? first.toUpperCase() : 'A';
}

/** "账号 ID": the last six characters of the user id, upper-cased. */
export function shortAccountId(userId: unknown): string {
  return typeof userId === 'string' ? userId.trim().slice(-6).toUpperCase() : '';
}

/** First three digits, "****", last four for an 11-digit number; else the digits or "未绑定手机号". */
export function maskedPhone(phone: unknown): string {
  const digits = digitsOf(phone);
  if (digits.length === 11) return `${digits.slice(0, 3)}****${digits.slice(-4)}`;
  return digits === '' ? '未绑定手机号' : digits;
}
