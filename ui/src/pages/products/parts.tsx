// Small pieces shared by the product center, product detail and profit pages.
import { Card, Tag } from 'antd';
import { Package } from 'lucide-react';
import type { ReactNode } from 'react';
import { healthView } from './productLogic';

export function HealthTag({ health }: { health: string }) {
  const view = healthView(health);
  return (
    <Tag color={view.tag} data-testid="health-tag">
      {view.label}
    </Tag>
  );
}

// A grey stand-in for the product image.
export function ImagePlaceholder({ size }: { size: number }) {
  return (
    <span
      className="inline-flex shrink-0 items-center justify-center rounded-md"
      style={{ width: size, height: size, background: 'var(--bg-tertiary)', color: 'var(--text-muted)' }}
    >
      <Package size={Math.round(size / 2)} />
    </span>
  );
}

export function StatCard({ title, children, testId }: { title: string; children: ReactNode; testId?: string }) {
  return (
    <Card size="small">
      <div style={{ color: 'var(--text-secondary)' }}>{title}</div>
      <div className="mt-2" style={{ fontSize: 22, fontWeight: 600 }} data-testid={testId}>
        {children}
      </div>
    </Card>
  );
}
