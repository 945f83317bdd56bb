import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { debouncer } from './debounce';

describe('debouncer', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('delivers only the last value, once the pushes pause for the delay', () => {
    const seen: string[] = [];
    const typing = debouncer((value: string) => seen.push(value), 250);
    typing.push('a');
    vi.advanceTimersByTime(200);
    typing.push('ab');
    vi.advanceTimersByTime(200);
    typing.push('abc');
    vi.advanceTimersByTime(249);
    expect(seen).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(seen).toEqual(['abc']);
    vi.advanceTimersByTime(1000);
    expect(seen).toEqual(['abc']);
  });

  it('flush delivers the waiting value at once and only once; cancel drops it', () => {
    const seen: string[] = [];
    const typing = debouncer((value: string) => seen.push(value), 250);
    typing.flush();
    expect(seen).toEqual([]);
    typing.push('x');
    typing.flush();
    vi.advanceTimersByTime(1000);
    expect(seen).toEqual(['x']);
    typing.push('y');
    typing.cancel();
    vi.advanceTimersByTime(1000);
    typing.flush();
    expect(seen).toEqual(['x']);
  });

  it('delivers an empty text like any other', () => {
    const seen: string[] = [];
    const typing = debouncer((value: string) => seen.push(value), 250);
    typing.push('');
    vi.advanceTimersByTime(250);
    expect(seen).toEqual(['']);
  });
});
