// The demo account's fortnight: to-dos, groups and memos around "today", written as the bodies the
// service's own routes take. Times are given as (days from today, hour, minute) in the user's zone.

export type GroupKey = "work" | "study" | "home" | "health";
export type Priority = "urgent" | "high" | "medium" | "low";
/** Days from today, hour, minute. */
export type When = readonly [days: number, hour: number, minute: number];

export interface RepeatRuleBody {
  repeat_type: "daily" | "weekly" | "custom";
  repeat_rule: Record<string, unknown>;
}

export interface PlannedTodo {
  group: GroupKey;
  name: string;
  notes?: string;
  priority: Priority;
  start: When;
  due: When;
  subtasks?: readonly (readonly [name: string, done: boolean])[];
  /** "done" is completed after creation; "blocked" is the manual status. */
  state?: "done" | "blocked";
  repeat?: RepeatRuleBody;
  /** Minutes before the start at which the app reminds. */
  remindBefore?: number;
}

export interface PlannedMemo {
  title: string;
  content: string;
  source: string;
  sourceKey: "manual" | "ai" | "wechat";
}

export const DEMO_GROUPS: Record<GroupKey, string> = { work: "工作", study: "学习", home: "家庭", health: "健康" };

const never = { type: "never" };
export const DAILY: RepeatRuleBody = { repeat_type: "daily", repeat_rule: { interval: 1, ends: never } };
export const WORKDAYS: RepeatRuleBody = { repeat_type: "weekly", repeat_rule: { interval: 1, weekdays: [1, 2, 3, 4, 5], ends: never } };
export const SUNDAYS: RepeatRuleBody = { repeat_type: "weekly", repeat_rule: { interval: 1, weekdays: [7], ends: never } };
export const LAST_FRIDAY_MONTHLY: RepeatRuleBody = {
  repeat_type: "custom",
  repeat_rule: { interval: 1, unit: "month", month_mode: "weekday", month_ordinal: "last", month_weekday: 5, ends: never },
};

/** The demo account's own to-dos, in the order the board shows them. */
export const DEMO_TODOS: readonly PlannedTodo[] = [
  // Repeating: anchored in the past so the calendar shows earlier occurrences too.
  { group: "health", name: "晨跑 5 公里", priority: "medium", start: [-7, 7, 0], due: [-7, 7, 40], repeat: DAILY, notes: "沿河步道一圈，配速 6 分钟以内。" },
  { group: "work", name: "团队站会", priority: "medium", start: [-7, 9, 30], due: [-7, 9, 45], repeat: WORKDAYS, remindBefore: 10 },
  { group: "work", name: "月度工作总结", priority: "high", start: [-28, 16, 0], due: [-28, 17, 0], repeat: LAST_FRIDAY_MONTHLY, notes: "写清本月完成、未完成和下月重点，发给部门负责人。" },
  { group: "home", name: "给爸妈打视频电话", priority: "medium", start: [-7, 20, 0], due: [-7, 20, 30], repeat: SUNDAYS },

  // Today: morning, afternoon and evening.
  {
    group: "work",
    name: "客户需求评审会",
    priority: "urgent",
    start: [0, 10, 0],
    due: [0, 11, 30],
    notes: "会议室 3A；带上原型和报价单。重点确认导出报表和权限两个需求的范围。",
    subtasks: [["打印原型", true], ["确认参会人", true], ["准备报价单", false]],
    remindBefore: 30,
  },
  { group: "health", name: "午休冥想 10 分钟", priority: "low", start: [0, 13, 0], due: [0, 13, 10] },
  { group: "work", name: "代码评审：支付模块", priority: "high", start: [0, 14, 0], due: [0, 15, 0], notes: "重点看退款流程的幂等处理。" },
  {
    group: "work",
    name: "提交本周周报",
    priority: "high",
    start: [0, 17, 0],
    due: [0, 17, 30],
    subtasks: [["汇总本周进度", true], ["整理下周计划", false]],
    remindBefore: 30,
  },
  {
    group: "home",
    name: "超市采购",
    priority: "medium",
    start: [0, 18, 30],
    due: [0, 19, 30],
    subtasks: [["牛奶", false], ["鸡蛋", false], ["洗衣液", false], ["水果", true]],
  },
  {
    group: "study",
    name: "在线课程：数据分析第 4 周",
    priority: "medium",
    start: [0, 19, 45],
    due: [0, 21, 0],
    subtasks: [["看完视频", true], ["完成测验", false]],
  },
  { group: "health", name: "睡前拉伸", priority: "low", start: [0, 22, 0], due: [0, 22, 15] },

  // Overdue: due before now and still open.
  { group: "work", name: "修复登录页崩溃", priority: "urgent", start: [-2, 14, 0], due: [-1, 18, 0], notes: "用户反馈：切换账号后偶发崩溃。先复现，再看日志定位。" },
  { group: "study", name: "报名 PMP 考试", priority: "high", start: [-1, 12, 0], due: [-1, 18, 0] },
  { group: "home", name: "交水电费", priority: "high", start: [-2, 9, 0], due: [-1, 20, 0] },
  { group: "health", name: "买维生素 D", priority: "low", start: [-3, 18, 0], due: [-2, 19, 0] },

  // The coming days.
  {
    group: "work",
    name: "准备季度汇报 PPT",
    priority: "high",
    start: [1, 14, 0],
    due: [3, 18, 0],
    subtasks: [["收集各组数据", true], ["画趋势图表", false], ["写讲稿", false]],
  },
  { group: "study", name: "背单词 50 个", priority: "low", start: [1, 7, 50], due: [1, 8, 20] },
  { group: "home", name: "预约空调清洗", priority: "low", start: [1, 10, 0], due: [1, 10, 15] },
  { group: "health", name: "健身房：力量训练", priority: "medium", start: [1, 19, 0], due: [1, 20, 0] },
  { group: "work", name: "新人入职引导", priority: "medium", start: [2, 10, 0], due: [2, 11, 0], notes: "准备账号、电脑和第一周的学习清单。" },
  { group: "home", name: "修理阳台水龙头", priority: "medium", start: [2, 14, 0], due: [3, 12, 0], state: "blocked", notes: "在等师傅回复上门时间。" },
  { group: "study", name: "技术分享：TypeScript 类型技巧", priority: "medium", start: [3, 19, 0], due: [6, 18, 0] },
  { group: "work", name: "服务器证书续期", priority: "high", start: [4, 9, 0], due: [4, 9, 30], state: "blocked", notes: "等运维给出新证书。" },
  { group: "health", name: "牙医复诊", priority: "high", start: [4, 15, 30], due: [4, 16, 30], remindBefore: 24 * 60 },
  { group: "work", name: "与设计师对齐首页改版", priority: "medium", start: [5, 15, 0], due: [5, 16, 0] },
  { group: "health", name: "周末瑜伽课", priority: "medium", start: [5, 10, 0], due: [5, 11, 0] },
  { group: "home", name: "缴纳物业费", priority: "medium", start: [6, 10, 0], due: [6, 10, 30] },
  { group: "study", name: "更新简历作品集", priority: "low", start: [6, 20, 0], due: [6, 21, 30] },
  {
    group: "study",
    name: "读完《深入理解计算机系统》第 3 章",
    priority: "medium",
    start: [-5, 20, 0],
    due: [7, 22, 0],
    subtasks: [["3.1–3.4 节", true], ["3.5–3.8 节", false], ["课后练习", false]],
  },

  // Done in the past days.
  { group: "work", name: "整理 Q3 预算表", priority: "high", start: [-3, 9, 0], due: [-3, 12, 0], state: "done" },
  { group: "work", name: "回复合作方邮件", priority: "medium", start: [-1, 10, 0], due: [-1, 10, 30], state: "done" },
  { group: "work", name: "整理会议纪要", priority: "low", start: [-4, 16, 0], due: [-4, 16, 30], state: "done" },
  { group: "work", name: "给团队订下午茶", priority: "low", start: [-5, 15, 0], due: [-5, 15, 30], state: "done" },
  { group: "study", name: "整理读书笔记", priority: "low", start: [-2, 20, 0], due: [-2, 21, 0], state: "done" },
  { group: "home", name: "整理衣柜", priority: "low", start: [-3, 14, 0], due: [-3, 16, 0], state: "done" },
  { group: "home", name: "取快递", priority: "low", start: [0, 12, 30], due: [0, 12, 45], state: "done" },
  { group: "health", name: "预约年度体检", priority: "medium", start: [-6, 10, 0], due: [-6, 10, 30], state: "done" },
  { group: "health", name: "记录一周饮食", priority: "low", start: [-1, 21, 0], due: [-1, 21, 15], state: "done" },
];

/** Owned by the demo account, shared with the friend, who has already done their part. */
export const SHARED_BY_DEMO: PlannedTodo = {
  group: "home",
  name: "规划周末徒步路线",
  priority: "medium",
  start: [3, 9, 0],
  due: [3, 17, 0],
  notes: "两条备选：香山环线或凤凰岭。查好天气和返程公交。",
  subtasks: [["查天气", false], ["选路线", false]],
};

/** Owned by the friend, who added the demo account and reminded it; the reminder waits unread. */
export const SHARED_BY_FRIEND: Omit<PlannedTodo, "group"> = {
  name: "评审 Q3 产品路线图",
  priority: "high",
  start: [0, 15, 0],
  due: [0, 16, 0],
  notes: "请在会前看完路线图文档并在评论里写下意见。",
};

export const DEMO_MEMOS: readonly PlannedMemo[] = [
  {
    title: "下周会议要点",
    content: "1. 季度汇报定在周四下午\n2. 首页改版先出两版方案\n3. 预算调整需要财务确认",
    source: "manual",
    sourceKey: "manual",
  },
  {
    title: "读书摘录：《原则》",
    content: "痛苦 + 反思 = 进步。遇到问题先写下来，再找出背后的原因。",
    source: "wechat",
    sourceKey: "wechat",
  },
  {
    title: "周末徒步装备清单",
    content: "登山鞋、护膝、2 升水、能量棒、雨衣、充电宝。",
    source: "ai",
    sourceKey: "ai",
  },
];
