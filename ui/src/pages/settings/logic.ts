// Texts and small decisions of the settings page.
import { ROLE_LABELS } from '../../lib/permissions';
import type { BackupInfo, Role } from '../../services/api';
import { formatBytes } from '../../lib/format';

export type SettingsTab = 'general' | 'appearance' | 'llm' | 'data' | 'about';

export const SETTINGS_TABS: readonly { key: SettingsTab; label: string }[] = [
  { key: 'general', label: '通用' },
  { key: 'appearance', label: '外观' },
  { key: 'llm', label: '模型配置' },
  { key: 'data', label: '数据与同步' },
  { key: 'about', label: '关于' },
];

const ROLE_ORDER: readonly Role[] = ['boss', 'operator', 'advertiser', 'finance', 'viewer'];

export const ROLE_OPTIONS = ROLE_ORDER.map((role) => ({ value: role, label: ROLE_LABELS[role] }));

// Shown until the system information arrives.
export const FALLBACK_VERSION = '0.1.0';

export const APP_IDENTIFIER = 'com.halvorn.orvanta';

export function backupDetail(backup: BackupInfo): string {
  return `${backup.modifiedAt} · ${formatBytes(backup.sizeBytes)}`;
}

export function backupDirText(dir: string | null): string {
  return dir ?? '默认位置（应用数据目录）';
}

export function restoreConfirmText(backup: BackupInfo): string {
  return `将用备份「${backup.name}」（${backup.modifiedAt}）覆盖当前数据。恢复在重启后生效，当前数据将被替换，请确认。`;
}

export function deleteConfirmText(backup: BackupInfo): string {
  return `将永久删除备份「${backup.name}」（${backup.modifiedAt}），此操作不可撤销。`;
}

export function demoDescription(seeded: boolean): string {
  return seeded
    ? '已载入演示店铺及样例数据；接入真实店铺前建议清除'
    : '未载入。可在「店铺中心」空态一键载入，先体验全站再接入真实店铺';
}

// The integrity answer: null when sound, else the warning text to show.
export function integrityWarning(answer: string): string | null {
  return answer === 'ok' ? null : `完整性检查返回：${answer}。建议用最近一次备份恢复。`;
}

// The folder chooser's answer: one chosen path, or null when cancelled (or
// when it answered anything but exactly one path).
export function chosenFolder(answer: unknown): string | null {
  if (typeof answer === 'string') return answer === '' ? null : answer;
  if (Array.isArray(answer) && answer.length === 1 && typeof answer[0] === 'string' && answer[0] !== '') return answer[0];
  return null;
}
