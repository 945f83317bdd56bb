// Figures, orders and filters derived from one answer are kept with that
// answer (keyed by the answer array itself, and within it by a text naming
// the figure and its choices): coming back to an earlier sort or search costs
// nothing, and the memo goes when the answer does.

const memo = new WeakMap<object, Map<string, unknown>>();

// Results kept per answer; the oldest goes beyond this (a search typed letter
// by letter leaves one result per prefix).
const KEPT_PER_ANSWER = 16;

export function recall<R>(answer: object, key: string): { value: R } | undefined {
  const kept = memo.get(answer);
  if (!kept?.has(key)) return undefined;
  return { value: kept.get(key) as R };
}

export function remember<R>(answer: object, key: string, value: R): R {
  let kept = memo.get(answer);
  if (!kept) {
    kept = new Map();
    memo.set(answer, kept);
  }
  kept.delete(key);
  kept.set(key, value);
  if (kept.size > KEPT_PER_ANSWER) kept.delete(kept.keys().next().value as string);
  return value;
}
