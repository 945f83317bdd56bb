// Small pieces shared by the product center, product detail and profit pages.
import { Tag } from 'antd';
import { Package } from 'lucide-react';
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
