// Figures, filters and display words of the reimbursement page.
import { sumByCurrency, type CurrencyAmount } from '../../lib/currency';
import type { ReimbursementClaim } from '../../services/records/finance';
import { sumOf, tagOf, type TagView } from './common';

export const CLAIM_TYPE_TAGS: Readonly<Record<string, TagView>> = {
  lost: { text: '仓内丢失', color: 'error' },
  damaged: { text: '运损', color: 'orange' },
  fee_discrepancy: { text: '多扣费用', color: 'blue' },
  overcharge: { text: '费用差异', color: 'blue' },
};

export const CLAIM_STATUS_TAGS: Readonly<Record<string, TagView>> = {
  discovered: { text: '待提交', color: 'warning' },
  filed: { text: '已提交', color: 'blue' },
  approved: { text: '已批准', color: 'cyan' },
  reimbursed: { text: '已赔付', color: 'success' },
  rejected: { text: '已驳回', color: 'default' },
  expired: { text: '窗口已关', color: 'default' },
};

export function claimTypeTag(type: string): TagView {
  return tagOf(CLAIM_TYPE_TAGS, type);
}

export function claimStatusTag(status: string): TagView {
  return tagOf(CLAIM_STATUS_TAGS, status);
}

// A window that closes within a week: 0 to 7 days left, both included.
export function closingSoon(claim: Pick<ReimbursementClaim, 'windowDaysLeft'>): boolean {
  const days = claim.windowDaysLeft;
  return days !== null && days !== undefined && days >= 0 && days <= 7;
}

export interface ClaimFigures {
  pendingAmount: number;
  recovered: number;
  inProgress: number;
  closing: number;
}

// Claims still to be won, and those paid out.
const PENDING = ['discovered', 'filed'];
const RECOVERED = ['reimbursed'];

export function claimFigures(claims: readonly ReimbursementClaim[]): ClaimFigures {
  const inStatus = (...statuses: string[]) => claims.filter((claim) => statuses.includes(claim.status));
  return {
    pendingAmount: sumOf(inStatus(...PENDING), (claim) => claim.claimAmount),
    recovered: sumOf(inStatus(...RECOVERED), (claim) => claim.claimAmount),
    inProgress: inStatus('filed', 'approved').length,
    closing: claims.filter(closingSoon).length,
  };
}

// The two amount figures summed per currency (`currencyOf` gives a claim's store currency).
export function claimAmounts(
  claims: readonly ReimbursementClaim[],
  currencyOf: (storeId: string) => string,
): { pending: CurrencyAmount[]; recovered: CurrencyAmount[] } {
  const sum = (statuses: readonly string[]) =>
    sumByCurrency(
      claims.filter((claim) => statuses.includes(claim.status)),
      (claim) => currencyOf(claim.storeId),
      (claim) => claim.claimAmount,
    );
  return { pending: sum(PENDING), recovered: sum(RECOVERED) };
}

export type ClaimFilter = 'all' | 'discovered' | 'closing';

export const CLAIM_FILTERS: readonly { value: ClaimFilter; label: string }[] = [
  { value: 'all', label: '全部' },
  { value: 'discovered', label: '待提交' },
  { value: 'closing', label: '窗口将关' },
];

export function filterClaims(claims: readonly ReimbursementClaim[], filter: ClaimFilter): ReimbursementClaim[] {
  if (filter === 'discovered') return claims.filter((claim) => claim.status === 'discovered');
  if (filter === 'closing') return claims.filter(closingSoon);
  return [...claims];
}

export type WindowTone = 'muted' | 'danger' | 'warning';

// Days left in the claim window: "—" absent, a muted "已关" once closed,
// else the days, danger up to 7 and warning up to 14.
export function windowView(days: number | null | undefined): { text: string; tone?: WindowTone } {
  if (days === null || days === undefined) return { text: '—' };
  if (days < 0) return { text: '已关', tone: 'muted' };
  return { text: `${days} 天`, tone: days <= 7 ? 'danger' : days <= 14 ? 'warning' : undefined };
}

export function canFile(claim: Pick<ReimbursementClaim, 'status'>): boolean {
  return claim.status === 'discovered';
}
