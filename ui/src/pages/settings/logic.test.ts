import { describe, expect, it } from 'vitest';
import type { BackupInfo } from '../../services/api';
import {
  backupDetail,
  backupDirText,
  chosenFolder,
  deleteConfirmText,
  demoDescription,
  integrityWarning,
  restoreConfirmText,
  ROLE_OPTIONS,
  SETTINGS_TABS,
} from './logic';

const BACKUP: BackupInfo = {
  name: 'orvanta_20250301_142530.ovbak',
  path: '/data/backups/orvanta_20250301_142530.ovbak',
  sizeBytes: 2048,
  modifiedAt: '2025-03-01 14:25:30',
};

describe('settings texts', () => {
  it('lists the tabs and roles in their order', () => {
    expect(SETTINGS_TABS.map((t) => t.label)).toEqual(['通用', '外观', '模型配置', '数据与同步', '关于']);
    expect(ROLE_OPTIONS.map((o) => `${o.value}:${o.label}`)).toEqual([
      'boss:老板',
      'operator:运营',
      'advertiser:广告',
      'finance:财务',
      'viewer:只读访客',
    ]);
  });

  it('describes a backup and its confirmations', () => {
    expect(backupDetail(BACKUP)).toBe('2025-03-01 14:25:30 · 2.0 KB');
    expect(backupDetail({ ...BACKUP, sizeBytes: 900, modifiedAt: '' })).toBe(' · 900 B');
    expect(restoreConfirmText(BACKUP)).toBe(
      '将用备份「orvanta_20250301_142530.ovbak」（2025-03-01 14:25:30）覆盖当前数据。恢复在重启后生效，当前数据将被替换，请确认。',
    );
    expect(deleteConfirmText(BACKUP)).toBe(
      '将永久删除备份「orvanta_20250301_142530.ovbak」（2025-03-01 14:25:30），此操作不可撤销。',
    );
  });

  it('shows the default location until a folder is known', () => {
    expect(backupDirText(null)).toBe('默认位置（应用数据目录）');
    expect(backupDirText('/mnt/usb/backups')).toBe('/mnt/usb/backups');
  });

  it('describes the demonstration data by its flag', () => {
    expect(demoDescription(true)).toContain('已载入演示店铺');
    expect(demoDescription(false)).toMatch(/^未载入。/);
  });
});

describe('integrityWarning', () => {
  it.each([
    ['ok', null],
    ['*** in database main ***', '完整性检查返回：*** in database main ***。建议用最近一次备份恢复。'],
    ['OK', '完整性检查返回：OK。建议用最近一次备份恢复。'],
  ])('%s', (answer, warning) => {
    expect(integrityWarning(answer)).toBe(warning);
  });
});

describe('chosenFolder', () => {
  it.each<[unknown, string | null]>([
    [null, null],
    [undefined, null],
    ['', null],
    ['/home/me/backups', '/home/me/backups'],
    [['/home/me/backups'], '/home/me/backups'],
    [['/a', '/b'], null],
    [[], null],
  ])('%j gives %j', (answer, folder) => {
    expect(chosenFolder(answer)).toBe(folder);
  });
});
