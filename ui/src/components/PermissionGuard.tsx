import { Tooltip } from 'antd';
import type { ReactNode } from 'react';
import { hasPermission, type Permission } from '../lib/permissions';
import { useRoleStore } from '../stores/roleStore';

interface Props {
  permission: Permission;
  mode?: 'hide' | 'disable';
  tooltip?: string;
  children: ReactNode;
}

export function PermissionGuard({ permission, mode = 'hide', tooltip = '当前角色无此权限', children }: Props) {
  const role = useRoleStore((state) => state.role);
  if (hasPermission(role, permission)) return <>{children}</>;
  if (mode === 'hide') return null;
  return (
    <Tooltip title={tooltip}>
      <span style={{ display: 'inline-block', opacity: 0.45, cursor: 'not-allowed' }}>
        <span style={{ pointerEvents: 'none' }}>{children}</span>
      </span>
    </Tooltip>
  );
}
