// Service error codes ("CODE" or "CODE:detail") and the texts the user sees for them.
import { isApiError } from './api-error';

const SERVICE_ERROR_TEXTS: Readonly<Record<string, string>> = {
  INVALID_PHONE: '请输入正确的手机号',
  TERMS_NOT_ACCEPTED: '请先同意用户协议和隐私政策',
  UNAUTHORIZED: '登录状态已失效，请重新登录',
  INVALID_SESSION: '登录状态已失效，请重新登录',
  PHONE_BINDING_REQUIRED: '请先绑定手机号后继续使用',
  VERIFICATION_CODE_SEND_COOLDOWN: '验证码发送太频繁，请稍后再试',
  VERIFICATION_CODE_SEND_LIMIT_EXCEEDED: '验证码发送次数已达上限，请稍后再试',
  RISK_LIMITED: '请求过于频繁，请稍后再试',
  VERIFICATION_CODE_INVALID: '验证码错误，请重新输入',
  VERIFICATION_CODE_EXPIRED: '验证码已过期，请重新获取',
  VERIFICATION_CODE_LOCKED: '验证码错误次数过多，请稍后再试',
  PHONE_ALREADY_EXISTS: '该手机号已绑定其他账号',
  WECHAT_ALREADY_BOUND: '当前账号已经绑定了其他微信',
  WECHAT_BOUND_TO_ANOTHER_USER: '该微信已绑定其他账号',
  WECHAT_LOGIN_SESSION_INVALID: '微信登录二维码已失效，请重新扫码',
  WECHAT_BINDING_SESSION_INVALID: '微信绑定二维码已失效，请重新扫码',
  WECHAT_OAUTH_INVALID: '微信授权失败，请重新扫码',
  WECHAT_NOT_CONFIGURED: '微信登录暂未配置，请稍后再试',
  NICKNAME_TOO_LONG: '昵称过长',
  INVALID_TIMEZONE: '时区格式不正确',
  INVALID_SETTINGS: '设置参数不正确',
  INVALID_PROVIDER: '暂不支持该同步渠道',
  INTEGRATION_BINDING_NOT_FOUND: '该同步渠道尚未绑定',
  INACTIVE_USER: '账号已被禁用',
  INTERNAL: '服务异常，请稍后重试',
  // Profile, phone change, feedback and sync channels.
  AVATAR_REQUIRED: '请选择要上传的头像',
  AVATAR_TOO_LARGE: '头像不能超过 5MB',
  AVATAR_TYPE_UNSUPPORTED: '头像格式不支持',
  CHANGE_PHONE_KEY_EXPIRED: '原手机号验证已过期，请重新验证',
  CHANGE_PHONE_KEY_INVALID: '原手机号验证已失效，请重新验证',
  PHONE_UNCHANGED: '新手机号不能和当前手机号相同',
  PHONE_NOT_BOUND: '当前账号尚未绑定手机号',
  PHONE_ALREADY_BOUND: '当前账号已绑定手机号',
  INVALID_FEEDBACK: '反馈内容不符合要求，请修改后再提交',
  INTEGRATION_BINDING_KEY_INVALID: '绑定 Key 无效或已过期，请重新获取',
  INTEGRATION_ACCOUNT_BOUND_TO_ANOTHER_USER: '该外部账号已绑定其他 Quorvel 账号',
  // Friends, groups, participants and invitations.
  ALREADY_FRIENDS: '你们已经是好友了',
  CANNOT_ADD_SELF: '不能添加自己为好友',
  FRIEND_REQUEST_PENDING: '已发送过好友申请，请等待对方处理',
  FRIEND_REQUEST_RECEIVED: '对方已向你发送好友申请，请先处理',
  FRIEND_REQUEST_NOT_PENDING: '该好友申请已处理',
  FRIEND_GROUP_NAME_EXISTS: '分组名称已存在',
  DEFAULT_FRIEND_GROUP_UNDELETABLE: '默认分组不能删除',
  GROUP_NAME_EXISTS: '分组名称已存在',
  DEFAULT_GROUP_NOT_DELETABLE: '默认分组不能删除',
  PARTICIPANT_NOT_FOUND: '部分参与人不存在，请刷新后重试',
  REMINDER_COOLDOWN: '提醒太频繁，请稍后再试',
  ACTION_LINK_NOT_CONFIRMABLE: '该邀请已失效或无需确认',
  // Tasks and the assistant.
  INVALID_REPEAT_RULE: '重复规则不正确',
  REPEAT_OCCURRENCE_UNAVAILABLE: '这次重复任务已不可用，请刷新后重试',
  AI_QUOTA_EXCEEDED: '今日 AI 用量已用完，请明天再试',
  AI_UPSTREAM_ERROR: 'AI 服务暂时不可用，请稍后重试',
  AI_UPSTREAM_TIMEOUT: 'AI 服务响应超时，请稍后重试',
  // Answers any request can get.
  INVALID_REQUEST: '请求参数不正确',
  FORBIDDEN: '没有权限执行该操作',
  NOT_FOUND: '内容不存在或已被删除',
  METHOD_NOT_ALLOWED: '不支持的请求方式',
  PAYLOAD_TOO_LARGE: '提交的内容过大',
  UNSUPPORTED_MEDIA_TYPE: '不支持的内容格式',
  NOT_READY: '服务暂时不可用，请稍后重试',
};

export const EMPTY_ERROR_TEXT = '请求失败';
/** What the user reads when a request could not reach the service. */
export const NETWORK_FAILURE_TEXT = '网络连接失败，请检查网络后重试';
// A request that got no answer, in the web engines' own English.
const ENGINE_NETWORK_MESSAGES = new Set(['Failed to fetch', 'Load failed', 'NetworkError when attempting to fetch resource.']);

/** Whether a message is a web engine's word for a request that got no answer. */
export function isEngineNetworkMessage(message: string): boolean {
  return ENGINE_NETWORK_MESSAGES.has(message.trim());
}

/** The code part of a service message: the text before the first ":". */
export function serviceErrorCode(message: string): string {
  const colon = message.indexOf(':');
  return (colon >= 0 ? message.slice(0, colon) : message).trim();
}

/** The user's text for a service message: the table's, else the message itself, else "请求失败". */
export function serviceErrorText(message: string | null | undefined): string {
  const text = (message ?? '').trim();
  if (text === '') return EMPTY_ERROR_TEXT;
  if (isEngineNetworkMessage(text)) return NETWORK_FAILURE_TEXT;
  return SERVICE_ERROR_TEXTS[serviceErrorCode(text)] ?? text;
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return '';
}

/** What to show for any failure: the mapped service text, or `fallback` when there is no message. */
export function errorDisplayText(error: unknown, fallback = EMPTY_ERROR_TEXT): string {
  const message = messageOf(error).trim();
  return message === '' ? fallback : serviceErrorText(message);
}

/** True when the error carries service code `code` (alone or followed by ":" and a detail). */
export function matchesServiceCode(error: unknown, code: string): boolean {
  const text = isApiError(error) ? error.responseMessage : messageOf(error);
  return text === code || text.startsWith(`${code}:`);
}
