import { Card, Tag, Typography } from 'antd';
import { ShieldCheck } from 'lucide-react';
import { ROLE_LABELS, useRoleStore } from '../stores/roleStore';

export default function Home() {
  const role = useRoleStore((state) => state.role);
  const loaded = useRoleStore((state) => state.loaded);
  return (
    <div className="flex min-h-screen items-center justify-center p-6">
      <Card className="w-[420px]">
        <Typography.Title level={4}>Orvanta</Typography.Title>
        <Typography.Paragraph type="secondary">亚马逊跨境多店运营驾驶舱</Typography.Paragraph>
        <div className="flex items-center gap-2">
          <span>当前角色：</span>
          <Tag color="blue" data-testid="current-role" data-role={loaded ? role : ''}>
            {ROLE_LABELS[role]}
          </Tag>
        </div>
        <div className="mt-4 flex items-center gap-2 text-xs opacity-70">
          <ShieldCheck size={14} />
          <span>凭据本地加密 · 数据不上云</span>
        </div>
      </Card>
    </div>
  );
}
