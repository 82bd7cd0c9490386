// The four sample reminders "打开预览" shows in the reminder window.

export const REMINDER_PREVIEW_SAMPLES = [
  { id: 'reminder-style-preview-start', kind: 'start', label: '任务开始', time: '今天 09:30', title: '整理今天客户回访清单', priority: 'medium', priorityLabel: '中', advice: '需要我帮你生成回访顺序和话术草稿吗？' },
  { id: 'reminder-style-preview-due', kind: 'due', label: '任务即将到期', time: '今天 11:00', title: '提交路演 PPT 最终版', priority: 'high', priorityLabel: '高', advice: '需要我帮你补齐财务页备注并检查页面一致性吗？' },
  { id: 'reminder-style-preview-deadline', kind: 'deadline', label: '任务截止', time: '今天 18:00', title: '确认供应商合同修订意见', priority: 'high', priorityLabel: '高', advice: '需要我帮你列出待确认风险点吗？' },
  { id: 'reminder-style-preview-overdue', kind: 'overdue', label: '任务已逾期', time: '今天 20:00', title: '整理客户验收遗留问题并同步处理计划', priority: 'urgent', priorityLabel: '高', advice: '需要我帮你汇总遗留问题，并生成下一步处理清单吗？' },
].map((sample) => ({ ...sample, todoId: sample.id, triggerAt: 0 }));
