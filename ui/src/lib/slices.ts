// Work over a whole answer (a hundred thousand records) done in short slices,
// so no page task runs long: a task is a generator that yields now and then
// (`checkpoint`), and the runner pauses it once a slice's time is spent and
// resumes it in a later macrotask. A task whose answer is no longer wanted is
// dropped at its next pause.

export type SlicedTask<R> = Generator<void, R, void>;

// Time one slice may run before the task yields to the page.
export const SLICE_MS = 8;

// Records handled between two looks at the clock.
const CHECK_EVERY = 64;

// Inside a task's loop: `if (checkpoint(index)) yield;` gives the runner a
// chance to pause every few dozen records.
export function checkpoint(index: number): boolean {
  return (index & (CHECK_EVERY - 1)) === CHECK_EVERY - 1;
}

const now = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());

// Runs `task` until it finishes or `budgetMs` has passed; the task's value
// when it finished.
export function runSlice<R>(task: SlicedTask<R>, budgetMs = SLICE_MS): { done: true; value: R } | { done: false } {
  const end = now() + budgetMs;
  for (;;) {
    const next = task.next();
    if (next.done) return { done: true, value: next.value };
    if (now() >= end) return { done: false };
  }
}

// The next macrotask: a message to ourselves runs after whatever input and
// drawing the page has waiting, without a timer's clamping.
export function nextTask(): Promise<void> {
  if (typeof MessageChannel === 'undefined') return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

export class Cancelled extends Error {
  constructor() {
    super('cancelled');
    this.name = 'Cancelled';
  }
}

// Runs `task` to its end in slices, one per macrotask; rejects with
// `Cancelled` once `signal` is aborted, leaving the task where it paused.
export async function runSliced<R>(task: SlicedTask<R>, signal?: AbortSignal, budgetMs = SLICE_MS): Promise<R> {
  for (;;) {
    if (signal?.aborted) throw new Cancelled();
    const slice = runSlice(task, budgetMs);
    if (slice.done) return slice.value;
    await nextTask();
  }
}

// ---- tasks over arrays ------------------------------------------------------

// `visit` over every record.
export function* eachOf<T>(records: readonly T[], visit: (record: T, index: number) => void): SlicedTask<void> {
  for (let index = 0; index < records.length; index += 1) {
    visit(records[index], index);
    if (checkpoint(index)) yield;
  }
}

// The records that pass `keep`, in order.
export function* filterOf<T>(records: readonly T[], keep: (record: T) => boolean): SlicedTask<T[]> {
  const kept: T[] = [];
  for (let index = 0; index < records.length; index += 1) {
    if (keep(records[index])) kept.push(records[index]);
    if (checkpoint(index)) yield;
  }
  return kept;
}

// Runs of this length are sorted at once by the engine; longer ones are merged in slices.
const RUN = 512;

// The records sorted by `compare`, stable (equal records keep their order):
// short runs sorted natively, then merged pairwise with pauses.
export function* sortOf<T>(records: readonly T[], compare: (a: T, b: T) => number): SlicedTask<T[]> {
  let from: T[] = [];
  for (let start = 0; start < records.length; start += RUN) {
    const run = records.slice(start, start + RUN).sort(compare);
    for (const record of run) from.push(record);
    yield;
  }
  let into: T[] = new Array<T>(from.length);
  let steps = 0;
  for (let width = RUN; width < from.length; width *= 2) {
    for (let left = 0; left < from.length; left += 2 * width) {
      const middle = Math.min(left + width, from.length);
      const right = Math.min(left + 2 * width, from.length);
      let a = left;
      let b = middle;
      for (let out = left; out < right; out += 1) {
        // Ties go to the left run: it came first.
        if (a < middle && (b >= right || compare(from[a], from[b]) <= 0)) into[out] = from[a++];
        else into[out] = from[b++];
        steps += 1;
        if (checkpoint(steps)) yield;
      }
    }
    [from, into] = [into, from];
  }
  return from;
}

// Runs `task` to its end at once (for small inputs and for tests).
export function finish<R>(task: SlicedTask<R>): R {
  for (;;) {
    const next = task.next();
    if (next.done) return next.value;
  }
}
