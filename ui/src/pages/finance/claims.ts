// Figures, filters and display words of the reimbursement page.
import { sumByCurrency, type CurrencyAmount } from '../../lib/currency';
import { checkpoint, filterOf, finish, type SlicedTask } from '../../lib/slices';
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
  const sums = finish(claimSumsTask(claims));
  const total = (byStore: ReadonlyMap<string, number>) => sumOf([...byStore.values()], (amount) => amount);
  return {
    pendingAmount: total(sums.pendingByStore),
    recovered: total(sums.recoveredByStore),
    inProgress: sums.inProgress,
    closing: sums.closing,
  };
}

// The two amount figures summed per currency (`currencyOf` gives a claim's store currency).
export function claimAmounts(
  claims: readonly ReimbursementClaim[],
  currencyOf: (storeId: string) => string,
): { pending: CurrencyAmount[]; recovered: CurrencyAmount[] } {
  const sums = finish(claimSumsTask(claims));
  return {
    pending: storeSumsPerCurrency(sums.pendingByStore, currencyOf),
    recovered: storeSumsPerCurrency(sums.recoveredByStore, currencyOf),
  };
}

export interface ClaimSums {
  inProgress: number;
  closing: number;
  // Amounts of pending and recovered claims per store (the stores' currencies are applied afterwards).
  pendingByStore: Map<string, number>;
  recoveredByStore: Map<string, number>;
}

// The figures of the cards in one pass, in slices.
export function* claimSumsTask(claims: readonly ReimbursementClaim[]): SlicedTask<ClaimSums> {
  const sums: ClaimSums = { inProgress: 0, closing: 0, pendingByStore: new Map(), recoveredByStore: new Map() };
  for (let index = 0; index < claims.length; index += 1) {
    const claim = claims[index];
    if (claim.status === 'filed' || claim.status === 'approved') sums.inProgress += 1;
    if (closingSoon(claim)) sums.closing += 1;
    const byStore = PENDING.includes(claim.status)
      ? sums.pendingByStore
      : RECOVERED.includes(claim.status)
        ? sums.recoveredByStore
        : undefined;
    byStore?.set(claim.storeId, (byStore.get(claim.storeId) ?? 0) + claim.claimAmount);
    if (checkpoint(index)) yield;
  }
  return sums;
}

// Store sums as sums per currency (`currencyOf` gives a store's currency).
export function storeSumsPerCurrency(
  byStore: ReadonlyMap<string, number>,
  currencyOf: (storeId: string) => string,
): CurrencyAmount[] {
  return sumByCurrency([...byStore], ([storeId]) => currencyOf(storeId), ([, amount]) => amount);
}

export type ClaimFilter = 'all' | 'discovered' | 'closing';

export const CLAIM_FILTERS: readonly { value: ClaimFilter; label: string }[] = [
  { value: 'all', label: '全部' },
  { value: 'discovered', label: '待提交' },
  { value: 'closing', label: '窗口将关' },
];

export function filterClaims(claims: readonly ReimbursementClaim[], filter: ClaimFilter): ReimbursementClaim[] {
  return [...finish(filterClaimsTask(claims, filter))];
}

// The claims of a filter in the answer's order ("全部" is the answer itself).
export function* filterClaimsTask(claims: readonly ReimbursementClaim[], filter: ClaimFilter): SlicedTask<readonly ReimbursementClaim[]> {
  if (filter === 'discovered') return yield* filterOf(claims, (claim) => claim.status === 'discovered');
  if (filter === 'closing') return yield* filterOf(claims, closingSoon);
  return claims;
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
