// Where a task came from, as the board names it: one name per channel, whatever spelling the
// channel used.
const SOURCE_NAMES: Record<string, string> = {
  '': '手动创建',
  manual: '手动创建',
  ai: 'AI 对话',
  ai对话: 'AI 对话',
  ai对话生成: 'AI 对话',
  conversation: 'AI 对话',
  chat: 'AI 对话',
  对话: 'AI 对话',
  wechat: '微信',
  feishu: '飞书',
  lark: '飞书',
  dingtalk: '钉钉',
  enterprisewechat: '企业微信',
  browser: '浏览器',
  notion: 'Notion',
  taskboard: '任务看板',
};

/** The names the board shows, which also map to themselves. */
export const SOURCE_LABELS: readonly string[] = ['手动创建', '微信', '飞书', '钉钉', '企业微信', '浏览器', 'Notion', 'AI 对话', '任务看板'];

const comparable = (text: string) => text.toLowerCase().replace(/[\s_-]/g, '');

/** The board's name for a source; a source it does not know stays as given. */
export function sourceName(source: unknown): string {
  const text = typeof source === 'string' ? source : '';
  const key = comparable(text);
  if (Object.prototype.hasOwnProperty.call(SOURCE_NAMES, key)) return SOURCE_NAMES[key]!;
  const known = SOURCE_LABELS.find((label) => comparable(label) === key);
  return known ?? text;
}
