import { describe, expect, it } from 'vitest';
import type { DownloadEvent } from '../shell';
import { applyDownloadEvent, NO_PROGRESS } from './progress';

function run(events: DownloadEvent[]) {
  const seen: number[] = [];
  let progress = NO_PROGRESS;
  for (const event of events) {
    progress = applyDownloadEvent(progress, event);
    seen.push(progress.percent);
  }
  return { progress, seen };
}

describe('applyDownloadEvent', () => {
  it('rounds the received share of a known length', () => {
    const { progress, seen } = run([
      { event: 'Started', data: { contentLength: 3000 } },
      { event: 'Progress', data: { chunkLength: 1000 } },
      { event: 'Progress', data: { chunkLength: 1000 } },
      { event: 'Finished' },
    ]);
    expect(seen).toEqual([0, 33, 67, 100]);
    expect(progress).toEqual({ total: 3000, received: 2000, percent: 100, finished: true });
  });

  it('stays at 0 without a length until Finished', () => {
    const { progress, seen } = run([
      { event: 'Started', data: {} },
      { event: 'Progress', data: { chunkLength: 500 } },
      { event: 'Progress', data: { chunkLength: 700 } },
      { event: 'Finished' },
    ]);
    expect(seen).toEqual([0, 0, 0, 100]);
    expect(progress.received).toBe(1200);
  });

  it('never passes 100 when more bytes arrive than announced', () => {
    const { seen } = run([
      { event: 'Started', data: { contentLength: 100 } },
      { event: 'Progress', data: { chunkLength: 150 } },
    ]);
    expect(seen).toEqual([0, 100]);
  });
});
