import type { ReactNode } from 'react';

// One setting: title and optional description at the left, its control at the right.
export function SettingRow({
  title,
  description,
  children,
  testId,
}: {
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  testId?: string;
}) {
  return (
    <div
      data-testid={testId}
      className="flex items-center justify-between gap-4 py-3"
      style={{ borderBottom: '1px solid var(--border-secondary)' }}
    >
      <div className="min-w-0 flex-1">
        <div style={{ fontWeight: 500 }}>{title}</div>
        {description && (
          <div className="mt-0.5 text-xs" style={{ color: 'var(--text-secondary)' }}>
            {description}
          </div>
        )}
      </div>
      {children && <div className="flex shrink-0 items-center gap-2">{children}</div>}
    </div>
  );
}
