// Whether a "帮我执行" request may be carried out: the review agent's answer read leniently, a
// rule-based review when there is no answer, and two overrides for requests with nothing the
// assistant could produce (an everyday activity, a weekly report without any context).
import { isJsonObject, pickField, readBooleanField, readJsonObject, readTextField, readTextList, type JsonObject } from './json-answer.js';

export type ExecutionCategory =
  | 'text_output'
  | 'planning'
  | 'meeting'
  | 'external_action'
  | 'document_modification'
  | 'file_modification'
  | 'file_deletion'
  | 'other';
export const EXECUTION_CATEGORIES: readonly ExecutionCategory[] = [
  'text_output',
  'planning',
  'meeting',
  'external_action',
  'document_modification',
  'file_modification',
  'file_deletion',
  'other',
];

export interface ExecutionReview {
  riskLevel: 'low' | 'high';
  riskReasons: string[];
  executionCategory: ExecutionCategory;
  executable: boolean;
  requiresConfirmation: boolean;
  needsClarification: boolean;
  missingInformation: string[];
  clarificationQuestion: string;
  executionInstruction: string;
  summary: string;
}

export type EverydayActivity = 'sleep' | 'meeting' | 'games' | 'meals' | 'sport' | 'other';

export const HIGH_RISK_PATTERN = /删除|移除|清空|覆盖|修改文件|改文件|写入文件|提交|发送邮件|发给|支付|转账|权限|密码|客户文件|合同文件/;
const DELETION_PATTERN = /删除|清空|移除/;
export const EVERYDAY_ACTIVITY_PATTERN = /打游戏|开会|会议|吃饭|聚餐|睡觉|睡大觉|补觉|午睡|休息|躺平|赖床|运动|跑步|健身|看电影|打电话|旅游|逛街/;
export const PRODUCIBLE_OUTPUT_PATTERN =
  /写|输出|生成|整理|总结|方案|计划|攻略|邀请|议程|纪要|周报|文案|回复|草稿|清单|模板|提纲|发言稿|邮件|翻译|润色|准备|起草|步骤|建议/;
export const WEEKLY_REPORT_CONTEXT_PATTERN =
  /本周|上周|这周|本月|上月|项目|进展|成果|问题|风险|数据|图表|下周计划|提交给|发给|模板|格式|客户|研发|设计|运营|销售/;

const ACTIVITY_WORDS: ReadonlyArray<readonly [EverydayActivity, RegExp]> = [
  ['sleep', /睡觉|睡大觉|补觉|午睡|休息|躺平|赖床/],
  ['meeting', /开会|会议/],
  ['games', /打游戏/],
  ['meals', /吃饭|聚餐/],
  ['sport', /运动|跑步|健身/],
];

const CANNOT_DO = '这个任务本身我不能代替你实际完成。';
export const ACTIVITY_QUESTIONS: Record<EverydayActivity, string> = {
  sleep: `${CANNOT_DO}你希望我帮你做作息安排、睡前准备清单、提醒文案，还是输出其他可用内容？`,
  meeting: `${CANNOT_DO}你希望我帮你准备会议议程、发言稿、纪要模板、会前清单，还是输出其他内容？`,
  games: `${CANNOT_DO}你希望我帮你做游戏计划、整理攻略、写邀请文案，还是输出其他内容？`,
  meals: `${CANNOT_DO}你希望我帮你安排菜单、写邀约文案、整理地点选择，还是输出其他内容？`,
  sport: `${CANNOT_DO}你希望我帮你制定训练计划、准备打卡清单、写提醒文案，还是输出其他内容？`,
  other: `${CANNOT_DO}你希望我帮你做计划、写文案、整理清单，还是输出其他内容？`,
};

/** The request without its "执行边界：" lines and without blanks: what the rules look at. */
export function normaliseExecutionInput(input: string): string {
  return input
    .split('\n')
    .filter((line) => !line.trim().startsWith('执行边界：'))
    .join('')
    .replace(/\s+/g, '');
}

/** The kind of everyday activity a request names ("other" when none of the known kinds). */
export function everydayActivityOf(normalisedInput: string): EverydayActivity {
  return ACTIVITY_WORDS.find(([, pattern]) => pattern.test(normalisedInput))?.[0] ?? 'other';
}

/** Review when the agent gave no answer: only the input's wording decides. */
export function ruleBasedExecutionReview(normalisedInput: string): ExecutionReview {
  if (HIGH_RISK_PATTERN.test(normalisedInput)) {
    return {
      riskLevel: 'high',
      riskReasons: ['请求可能涉及外部系统、文件或不可逆操作，需要用户确认范围和风险'],
      executionCategory: DELETION_PATTERN.test(normalisedInput) ? 'file_deletion' : 'file_modification',
      executable: true,
      requiresConfirmation: true,
      needsClarification: false,
      missingInformation: [],
      clarificationQuestion: '',
      executionInstruction: '先说明风险点，要求用户明确确认后再继续执行。',
      summary: '高风险执行请求',
    };
  }
  return {
    riskLevel: 'low',
    riskReasons: [],
    executionCategory: 'text_output',
    executable: true,
    requiresConfirmation: false,
    needsClarification: false,
    missingInformation: [],
    clarificationQuestion: '',
    executionInstruction: '基于用户输入直接产出可交付内容；如有非关键缺失，说明默认假设。',
    summary: '低风险文本产出请求',
  };
}

function reviewFromAnswer(answer: JsonObject): ExecutionReview {
  const riskLevel = readTextField(answer, ['riskLevel', 'risk_level']).toLowerCase() === 'high' ? 'high' : 'low';
  const missingInformation = readTextList(
    pickField(answer, ['missingInformation', 'missing_information', 'missingFields', 'missing_fields']),
  );
  const executable = readBooleanField(answer, ['executable']) ?? true;
  const category = readTextField(answer, ['executionCategory', 'execution_category']);
  return {
    riskLevel,
    riskReasons: readTextList(pickField(answer, ['riskReasons', 'risk_reasons'])),
    executionCategory: (EXECUTION_CATEGORIES as readonly string[]).includes(category)
      ? (category as ExecutionCategory)
      : 'other',
    executable,
    requiresConfirmation: readBooleanField(answer, ['requiresConfirmation', 'requires_confirmation']) ?? riskLevel === 'high',
    needsClarification:
      readBooleanField(answer, ['needsClarification', 'needs_clarification']) ?? (!executable || missingInformation.length > 0),
    missingInformation,
    clarificationQuestion: readTextField(answer, ['clarificationQuestion', 'clarification_question']),
    executionInstruction: readTextField(answer, ['executionInstruction', 'execution_instruction']),
    summary: readTextField(answer, ['summary']),
  };
}

/** The two overrides for low-risk requests that give the assistant nothing to produce. */
export function applyExecutionOverrides(review: ExecutionReview, normalisedInput: string): ExecutionReview {
  if (review.riskLevel === 'high') return review;
  if (EVERYDAY_ACTIVITY_PATTERN.test(normalisedInput) && !PRODUCIBLE_OUTPUT_PATTERN.test(normalisedInput)) {
    return {
      ...review,
      executable: false,
      needsClarification: true,
      missingInformation: ['希望 AI 产出的内容类型'],
      summary: '缺少可由 AI 交付的产出',
      executionInstruction: '不要执行，先询问用户希望 AI 产出什么。',
      executionCategory: 'other',
      clarificationQuestion: ACTIVITY_QUESTIONS[everydayActivityOf(normalisedInput)],
    };
  }
  if (normalisedInput.includes('周报') && !WEEKLY_REPORT_CONTEXT_PATTERN.test(normalisedInput)) {
    return {
      ...review,
      executable: false,
      needsClarification: true,
      missingInformation: ['周报覆盖周期', '本周工作事项或关键数据', '提交对象或格式要求'],
      summary: '写周报缺少必要上下文',
      executionCategory: 'text_output',
      clarificationQuestion: '我可以帮你写周报，但还缺少关键信息：覆盖哪个周期？要写哪些工作事项或数据？提交给谁、有没有固定格式？',
      executionInstruction: '不要先编造周报内容，先询问周报周期、核心事项或数据、提交对象或格式。',
    };
  }
  return review;
}

/**
 * The execution review for a request: the agent's answer (a text holding JSON, or an already
 * parsed object) when readable, else the rule-based review; then the overrides.
 */
export function readExecutionReview(answer: unknown, input: string): ExecutionReview {
  const normalisedInput = normaliseExecutionInput(input);
  const json = isJsonObject(answer) ? answer : readJsonObject(answer);
  const review = json ? reviewFromAnswer(json) : ruleBasedExecutionReview(normalisedInput);
  return applyExecutionOverrides(review, normalisedInput);
}

/** Whether the review stops the execution: clarification or confirmation needed, or not executable. */
export function isExecutionBlocked(review: ExecutionReview): boolean {
  return review.needsClarification || review.requiresConfirmation || !review.executable;
}
