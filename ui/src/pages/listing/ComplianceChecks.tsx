import { CircleAlert, CircleCheck, CircleX } from 'lucide-react';
import type { ComplianceResult } from '../../services/records/listing';

const LEVELS: Record<string, { icon: typeof CircleCheck; color: string }> = {
  pass: { icon: CircleCheck, color: 'var(--success-text)' },
  warn: { icon: CircleAlert, color: 'var(--warning-text)' },
  fail: { icon: CircleX, color: 'var(--danger-text)' },
};

// The checks of the last compliance result, one line each, or the hint.
export function ComplianceChecks({ result }: { result: ComplianceResult | null }) {
  if (!result) {
    return (
      <div className="text-xs" style={{ color: 'var(--text-muted)' }}>
        点「合规校验」检测违禁词 / 字符数 / 关键词覆盖
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-1.5" data-testid="compliance-checks">
      {result.checks.map((check, position) => {
        const level = Object.hasOwn(LEVELS, check.level) ? LEVELS[check.level] : LEVELS.warn;
        const Icon = level.icon;
        return (
          <div key={position} className="flex items-start gap-1.5" style={{ color: level.color }} data-level={check.level}>
            <Icon size={14} className="mt-0.5 shrink-0" />
            <span>{check.detail}</span>
          </div>
        );
      })}
    </div>
  );
}
