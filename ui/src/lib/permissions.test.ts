import { describe, expect, it } from 'vitest';
import { hasPermission, type Permission } from './permissions';
import type { Role } from '../services/types';

const ALL: Permission[] = ['viewProfit', 'manageToken', 'mcpWrite', 'exportData'];

describe('role permission map', () => {
  it.each([
    ['boss', ALL],
    ['finance', ['viewProfit', 'exportData']],
    ['operator', []],
    ['advertiser', []],
    ['viewer', []],
  ] as [Role, Permission[]][])('%s holds %o', (role, granted) => {
    for (const permission of ALL) expect(hasPermission(role, permission)).toBe(granted.includes(permission));
  });
});
