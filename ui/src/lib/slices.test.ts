import { describe, expect, it } from 'vitest';
import { recall, remember } from './perAnswer';
import { Cancelled, eachOf, filterOf, finish, runSlice, runSliced, sortOf, type SlicedTask } from './slices';

// A task that counts its steps and yields after each one.
function* counting(steps: number, seen: number[]): SlicedTask<number> {
  for (let step = 0; step < steps; step += 1) {
    seen.push(step);
    yield;
  }
  return steps;
}

describe('sliced tasks', () => {
  it('run in slices that give the page back between them, to the same value as at once', async () => {
    const seen: number[] = [];
    // A zero budget pauses after every step.
    const slice = runSlice(counting(5, seen), 0);
    expect(slice.done).toBe(false);
    expect(seen).toEqual([0]);

    let macrotasks = 0;
    const ticker = setInterval(() => (macrotasks += 1), 0);
    const value = await runSliced(counting(50, []), undefined, 0);
    clearInterval(ticker);
    expect(value).toBe(50);
    expect(macrotasks).toBeGreaterThan(0);
    expect(finish(counting(7, []))).toBe(7);
  });

  it('stop at their next pause once cancelled', async () => {
    const seen: number[] = [];
    const abort = new AbortController();
    const running = runSliced(counting(1000, seen), abort.signal, 0);
    abort.abort();
    await expect(running).rejects.toBeInstanceOf(Cancelled);
    expect(seen.length).toBeLessThan(1000);
  });

  it('sort stably in runs and merges, like the engine over the whole array', () => {
    for (const length of [0, 1, 511, 512, 513, 1500, 5000]) {
      const records = Array.from({ length }, (_, index) => ({ index, key: (index * 7919) % 37 }));
      const byKey = (a: { key: number }, b: { key: number }) => b.key - a.key;
      const sorted = finish(sortOf(records, byKey));
      expect(sorted).toEqual([...records].sort(byKey));
      expect(records[0]?.index ?? 0).toBe(0);
    }
  });

  it('filter and visit every record in order', () => {
    const records = Array.from({ length: 1000 }, (_, index) => index);
    expect(finish(filterOf(records, (n) => n % 250 === 0))).toEqual([0, 250, 500, 750]);
    let sum = 0;
    finish(eachOf(records, (n) => (sum += n)));
    expect(sum).toBe(499_500);
  });
});

describe('per-answer memo', () => {
  it('keeps values with their answer and key, and only the latest few per answer', () => {
    const answer: number[] = [];
    const other: number[] = [];
    expect(recall(answer, 'a')).toBeUndefined();
    remember(answer, 'a', 1);
    expect(recall(answer, 'a')).toEqual({ value: 1 });
    expect(recall(other, 'a')).toBeUndefined();
    for (let index = 0; index < 20; index += 1) remember(answer, `k${index}`, index);
    expect(recall(answer, 'a')).toBeUndefined();
    expect(recall(answer, 'k19')).toEqual({ value: 19 });
  });
});
