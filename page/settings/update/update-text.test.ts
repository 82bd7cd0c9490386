import { afterEach, describe, expect, it } from 'vitest';
import { createDownloadProgress, type DownloadEvent } from './download-progress';
import { displayVersion, normalizeVersion, updateInfoFromAnnouncement, updateInfoFromRelease } from './update-info';
import { markUpdateLogShown, readUpdateLogMarker, updateLogToShow, writeUpdateLogMarker } from './update-log-marker';
import { DEFAULT_UPDATE_NOTE, LIST_SUMMARY, summarizeNotes } from './update-notes';

describe('release notes to a summary and items', () => {
  it.each([
    ['two bullet lines', '- 新增日历视图\n- 修复提醒重复', LIST_SUMMARY, ['新增日历视图', '修复提醒重复']],
    ['two plain lines', '性能优化\n修复崩溃', '性能优化', ['修复崩溃']],
    ['one plain line', '性能优化', '性能优化', ['性能优化']],
    ['a product and version line first', 'Quorvel v0.3.2\n\n* 更快的启动\n• 更稳的同步', LIST_SUMMARY, ['更快的启动', '更稳的同步']],
    ['a bare version line', 'V1.2.0\n修复崩溃', '修复崩溃', ['修复崩溃']],
    ['numbered lines', '1、新增日历\n2) 修复提醒\n3. 优化启动', LIST_SUMMARY, ['新增日历', '修复提醒', '优化启动']],
    ['a plain summary before numbered lines', '本次更新重点\n1、新增日历', '本次更新重点', ['新增日历']],
    ['empty notes', '', DEFAULT_UPDATE_NOTE, [DEFAULT_UPDATE_NOTE]],
    ['only markers and blanks', ' - \n\n', DEFAULT_UPDATE_NOTE, [DEFAULT_UPDATE_NOTE]],
    ['no notes at all', null, DEFAULT_UPDATE_NOTE, [DEFAULT_UPDATE_NOTE]],
  ])('%s', (_name, notes, summary, items) => {
    expect(summarizeNotes(notes)).toEqual({ summary, items });
  });

  it('keeps markup as plain text', () => {
    expect(summarizeNotes('- <img src=x onerror=alert(1)>').items).toEqual(['<img src=x onerror=alert(1)>']);
  });
});

describe('download progress text', () => {
  const run = (events: DownloadEvent[]) => {
    const text = createDownloadProgress('更新下载完成，等待确认');
    return events.map(text);
  };

  it.each<[string, DownloadEvent[], string]>([
    ['started', [{ event: 'Started', contentLength: 100 }], '正在下载更新'],
    ['no total', [{ event: 'Started', contentLength: null }, { event: 'Progress', chunkLength: 40 }], '正在下载更新'],
    ['part way', [{ event: 'Started', contentLength: 300 }, { event: 'Progress', chunkLength: 100 }], '正在下载更新 33%'],
    [
      'past the total',
      [{ event: 'Started', contentLength: 100 }, { event: 'Progress', chunkLength: 80 }, { event: 'Progress', chunkLength: 80 }],
      '正在下载更新 100%',
    ],
    ['finished', [{ event: 'Started', contentLength: 10 }, { event: 'Finished' }], '更新下载完成，等待确认'],
  ])('%s', (_name, events, last) => {
    expect(run(events).at(-1)).toBe(last);
  });
});

describe('version texts', () => {
  it.each([
    ['V1.2.0', '1.2.0', 'v1.2.0'],
    [' v0.3.2 ', '0.3.2', 'v0.3.2'],
    ['0.3.1', '0.3.1', 'v0.3.1'],
    ['   ', '', '未知版本'],
    [null, '', '未知版本'],
  ])('%j', (input, normalized, display) => {
    expect(normalizeVersion(input)).toBe(normalized);
    expect(displayVersion(input)).toBe(display);
  });
});

describe('update information', () => {
  const release = { version: '0.3.2', currentVersion: '0.3.1', date: null, body: '  修复提醒  ', target: 'linux-x86_64' };

  it.each([
    ['the manifest notes win over the body', { notes: ' 新增日历 ', target: ' darwin-aarch64 ' }, '新增日历', 'darwin-aarch64'],
    ['the body when the manifest has no notes', {}, '修复提醒', 'linux-x86_64'],
  ])('%s', (_name, rawJson, notes, target) => {
    const info = updateInfoFromRelease({ ...release, rawJson }, 'manual');
    expect(info).toMatchObject({ reason: 'manual', version: '0.3.2', currentVersion: '0.3.1', notes, body: notes, target });
  });

  it('reads an announcement leniently and refuses one without a version', () => {
    expect(updateInfoFromAnnouncement({ version: ' 0.3.2 ', body: '修复' }, 'auto')).toMatchObject({ reason: 'auto', version: '0.3.2', body: '修复', notes: null });
    expect(updateInfoFromAnnouncement({ reason: 'startup', version: '' }, 'auto')).toBeNull();
    expect(updateInfoFromAnnouncement('0.3.2', 'auto')).toBeNull();
  });
});

describe('update log marker', () => {
  afterEach(() => window.localStorage.clear());

  it('is shown once, for the version it was written for', () => {
    writeUpdateLogMarker('v0.3.2', '修复提醒', 1700000000000);
    expect(readUpdateLogMarker()).toEqual({ version: '0.3.2', notes: '修复提醒', installedAt: 1700000000000, shown: false });
    expect(updateLogToShow('0.3.1')).toBeNull();
    expect(updateLogToShow('0.3.2')?.notes).toBe('修复提醒');
    markUpdateLogShown('0.3.2');
    expect(updateLogToShow('0.3.2')).toBeNull();
  });

  it('is left alone when a newer update replaced it', () => {
    writeUpdateLogMarker('0.3.3', '', 1);
    markUpdateLogShown('0.3.2');
    expect(readUpdateLogMarker()?.shown).toBe(false);
  });

  it('ignores damaged records', () => {
    window.localStorage.setItem('quorvel.update-log.marker.v1', '{"notes":"x"}');
    expect(readUpdateLogMarker()).toBeNull();
    window.localStorage.setItem('quorvel.update-log.marker.v1', 'not json');
    expect(updateLogToShow('0.3.2')).toBeNull();
  });
});
