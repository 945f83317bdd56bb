// A small figure card: a grey title over a large value.
import { Card } from 'antd';
import type { ReactNode } from 'react';
import { figureSize } from '../lib/currency';

interface StatCardProps {
  title: string;
  children: ReactNode;
  // Test id of the value element.
  testId?: string;
  // Colour of the value; the text colour when absent.
  color?: string;
  // Font size of the value in pixels.
  size?: number;
}

export function StatCard({ title, children, testId, color, size = 24 }: StatCardProps) {
  return (
    <Card size="small">
      <div style={{ color: 'var(--text-secondary)' }}>{title}</div>
      <div className="mt-2" data-testid={testId} style={{ fontSize: figureSize(children, size), fontWeight: 600, color }}>
        {children}
      </div>
    </Card>
  );
}
