// Debouncing for search boxes: the box shows every keystroke at once, while
// the list behind it is filtered only once typing pauses.

// How long typing has to pause before a search box's text is applied.
export const SEARCH_DELAY_MS = 250;

export interface Debouncer<T> {
  // Schedules `value`, replacing whatever was waiting.
  push(value: T): void;
  // Delivers the waiting value now, if any.
  flush(): void;
  // Drops the waiting value.
  cancel(): void;
}

// Calls `deliver` with the last pushed value once `delayMs` passed without a
// further push.
export function debouncer<T>(deliver: (value: T) => void, delayMs: number): Debouncer<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let waiting: { value: T } | undefined;
  const cancel = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    waiting = undefined;
  };
  const flush = () => {
    const pending = waiting;
    cancel();
    if (pending) deliver(pending.value);
  };
  return {
    push(value) {
      cancel();
      waiting = { value };
      timer = setTimeout(flush, delayMs);
    },
    flush,
    cancel,
  };
}
