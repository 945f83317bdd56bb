// What each role may see; the page's own guard, the commands check no role.
import type { Role } from '../services/types';

export type Permission = 'viewProfit' | 'manageToken' | 'mcpWrite' | 'exportData';

export const ROLE_PERMISSIONS: Record<Role, readonly Permission[]> = {
  boss: ['viewProfit', 'manageToken', 'mcpWrite', 'exportData'],
  finance: ['viewProfit', 'exportData'],
  operator: [],
  advertiser: [],
  viewer: [],
};

export const ROLE_LABELS: Record<Role, string> = {
  boss: '老板',
  finance: '财务',
  operator: '运营',
  advertiser: '广告',
  viewer: '只读访客',
};

export function hasPermission(role: Role, permission: Permission): boolean {
  return (ROLE_PERMISSIONS[role] ?? []).includes(permission);
}
