// The section list of the settings view and which section the scrolled content is at.

export const SETTINGS_SECTIONS = [
  { id: 'profile', label: '个人资料' },
  { id: 'security', label: '账号与安全' },
  { id: 'general', label: '通用' },
  { id: 'preferences', label: '个人偏好' },
  { id: 'sync', label: '多端同步配置' },
  { id: 'memory', label: '记忆与存储' },
  { id: 'about', label: '关于 Quorvel' },
] as const;

export type SettingsSectionId = (typeof SETTINGS_SECTIONS)[number]['id'];

export interface SectionBox {
  id: string;
  /** Offset of the section's top from the content's top, in the content's scrolled coordinates. */
  top: number;
  height: number;
}

export interface ScrollBox {
  scrollTop: number;
  clientHeight: number;
  scrollHeight: number;
}

/**
 * The active section: the one spanning the reference line (min(96 px, 28 % of the visible
 * height) below the visible top), else the one whose top is nearest to it; the last one once the
 * content is scrolled to within 4 px of its end.
 */
export function activeSectionId(sections: readonly SectionBox[], scroll: ScrollBox): string | null {
  if (sections.length === 0) return null;
  if (scroll.scrollTop + scroll.clientHeight >= scroll.scrollHeight - 4 && scroll.scrollTop > 0) return sections[sections.length - 1]?.id ?? null;
  const line = scroll.scrollTop + Math.min(96, scroll.clientHeight * 0.28);
  const spanning = sections.find((section) => section.top <= line && line < section.top + section.height);
  if (spanning) return spanning.id;
  let nearest = sections[0]!;
  for (const section of sections) {
    if (Math.abs(section.top - line) < Math.abs(nearest.top - line)) nearest = section;
  }
  return nearest.id;
}
