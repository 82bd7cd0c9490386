import { describe, expect, it } from 'vitest';
import { ApiError } from './api-error';
import { buildNotificationQuery, buildQuery } from './query-string';
import { errorDisplayText, matchesServiceCode, serviceErrorText } from './service-errors';

describe('service error texts', () => {
  it.each([
    ['VERIFICATION_CODE_INVALID', '验证码错误，请重新输入'],
    ['INVALID_SESSION', '登录状态已失效，请重新登录'],
    ['PHONE_BINDING_REQUIRED: bind first', '请先绑定手机号后继续使用'],
    ['INTERNAL', '服务异常，请稍后重试'],
    ['SOMETHING_NEW: detail', 'SOMETHING_NEW: detail'],
    ['', '请求失败'],
    [null, '请求失败'],
    ['Failed to fetch', '网络连接失败，请检查网络后重试'],
    ['Load failed', '网络连接失败，请检查网络后重试'],
    ['AVATAR_TYPE_UNSUPPORTED', '头像格式不支持'],
    ['AVATAR_TOO_LARGE', '头像不能超过 5MB'],
    ['CHANGE_PHONE_KEY_EXPIRED', '原手机号验证已过期，请重新验证'],
    ['PHONE_UNCHANGED', '新手机号不能和当前手机号相同'],
    ['INVALID_FEEDBACK: content or an image is needed', '反馈内容不符合要求，请修改后再提交'],
    ['INTEGRATION_BINDING_KEY_INVALID', '绑定 Key 无效或已过期，请重新获取'],
    ['NOT_FOUND: GET /nothing', '内容不存在或已被删除'],
  ])('%j shows %j', (message, text) => {
    expect(serviceErrorText(message)).toBe(text);
  });

  it('uses the caller fallback only when the error has no message', () => {
    expect(errorDisplayText(new Error(''), '发送验证码失败')).toBe('发送验证码失败');
    expect(errorDisplayText(new ApiError('RISK_LIMITED', 429, 429, 'RISK_LIMITED'), '发送验证码失败')).toBe(
      '请求过于频繁，请稍后再试',
    );
    expect(errorDisplayText(new Error('Request timed out after 30000ms'))).toBe('Request timed out after 30000ms');
  });

  it('matches a code exactly or followed by a detail', () => {
    const apiError = new ApiError('x', 403, 403, 'PHONE_BINDING_REQUIRED:detail');
    expect(matchesServiceCode(apiError, 'PHONE_BINDING_REQUIRED')).toBe(true);
    expect(matchesServiceCode(new Error('REPEAT_OCCURRENCE_UNAVAILABLE'), 'REPEAT_OCCURRENCE_UNAVAILABLE')).toBe(true);
    expect(matchesServiceCode(new Error('PHONE_BINDING_REQUIRED_LATER'), 'PHONE_BINDING_REQUIRED')).toBe(false);
    // An ApiError is judged by what the service said, not by its message.
    expect(matchesServiceCode(new ApiError('PHONE_BINDING_REQUIRED', 500, 500, ''), 'PHONE_BINDING_REQUIRED')).toBe(false);
  });
});

describe('query builders', () => {
  it('keep 0 and false and drop absent, null and empty text', () => {
    expect(buildQuery({ page: 0, done: false, q: '', scope: null, sort: undefined, date: '2026-12-15' })).toBe(
      '?page=0&done=false&date=2026-12-15',
    );
    expect(buildQuery({ q: '' })).toBe('');
  });

  it('the notification builder keeps empty text', () => {
    expect(buildNotificationQuery({ status: '', page: 1, cursor: null })).toBe('?status=&page=1');
  });

  it('encodes values', () => {
    expect(buildQuery({ q: '周报 & 总结' })).toBe('?q=%E5%91%A8%E6%8A%A5+%26+%E6%80%BB%E7%BB%93');
  });
});
