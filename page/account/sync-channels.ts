// The two sync channels and their texts, and the binding key's remaining time.
import type { IntegrationKind } from '../settings/settings-record';

export interface SyncChannel {
  kind: IntegrationKind;
  eyebrow: string;
  title: string;
  /** The title without "配置", as messages name the channel. */
  name: string;
  rowDescription: string;
  qrLabel: string;
  qrImage: string;
  instruction: string;
  guideLabel: string;
}

export const SYNC_CHANNELS: readonly SyncChannel[] = [
  {
    kind: 'wechat_sync',
    eyebrow: 'WeChat Sync',
    title: '微信端同步配置',
    name: '微信端同步',
    rowDescription: '通过微信服务号接收任务待办并进行通知提醒',
    qrLabel: '微信服务号二维码',
    qrImage: './integrations/wechat-binding-qr.png',
    instruction: '使用微信扫描二维码关注 Quorvel 服务号，然后在服务号对话框中发送绑定 Key。',
    guideLabel: '微信同步教程',
  },
  {
    kind: 'feishu',
    eyebrow: 'Feishu Sync',
    title: '飞书端同步配置',
    name: '飞书端同步',
    rowDescription: '通过私聊或群聊@飞书机器人接收任务待办并进行通知提醒',
    qrLabel: '飞书联系人二维码',
    qrImage: './integrations/feishu-binding-qr.jpg',
    instruction: '使用飞书扫描二维码添加 Quorvel 为联系人，然后在对话框中发送绑定 Key。',
    guideLabel: '飞书同步教程',
  },
];

export const SYNC_NOTE = '绑定 Key 有效期约 5 分钟，绑定完成后可刷新状态确认。';
export const SYNC_GUIDE_PENDING_TEXT = '同步配置教程暂未接入，后续将跳转正式帮助页面';

/** Whole seconds until the key expires, never below 0. */
export function keySecondsLeft(expiresAtMs: number, now: number): number {
  return Math.max(0, Math.ceil((expiresAtMs - now) / 1000));
}
