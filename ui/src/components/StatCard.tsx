// A small figure card: a grey title over a large value.
import { Card, Skeleton } from 'antd';
import { Fragment, type ReactNode } from 'react';
import { amountPieces } from '../lib/currency';

interface StatCardProps {
  title: string;
  children: ReactNode;
  // Test id of the value element.
  testId?: string;
  // Colour of the value; the text colour when absent.
  color?: string;
  // Font size of the value in pixels.
  size?: number;
  // The figure is not known yet: a placeholder stands in for it.
  pending?: boolean;
}

// A figure over several currencies breaks only between its amounts, each kept whole.
function figureText(value: ReactNode): ReactNode {
  if (typeof value !== 'string') return value;
  const pieces = amountPieces(value);
  if (pieces.length === 1) return value;
  return pieces.map((piece, index) => (
    <Fragment key={index}>
      {index > 0 && ' '}
      <span style={{ whiteSpace: 'nowrap' }}>{piece}</span>
    </Fragment>
  ));
}

export function StatCard({ title, children, testId, color, size = 24, pending = false }: StatCardProps) {
  return (
    <Card size="small">
      <div style={{ color: 'var(--text-secondary)' }}>{title}</div>
      <div
        className="mt-2"
        data-testid={testId}
        aria-busy={pending || undefined}
        style={{ fontSize: size, lineHeight: 1.35, fontWeight: 600, color }}
      >
        {pending ? (
          <Skeleton.Input active size="small" style={{ width: 96, minWidth: 96, verticalAlign: 'middle' }} />
        ) : (
          figureText(children)
        )}
      </div>
    </Card>
  );
}
