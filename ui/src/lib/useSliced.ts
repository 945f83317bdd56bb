// A value derived from an answer by a sliced task (see slices.ts), memoised
// per answer: undefined until the task has finished. A task that finishes
// within its first slice gives its value in the same drawing; a longer one
// runs on in later macrotasks and is dropped when the answer or the key
// changes first.
import { useEffect, useMemo, useState } from 'react';
import { recall, remember } from './perAnswer';
import { runSlice, runSliced, type SlicedTask } from './slices';

// `source` is the answer (or a value memoised from it); `key` names the
// derived value and every choice it depends on.
export function useSliced<S extends object, R>(
  source: S | undefined,
  key: string,
  task: (source: S) => SlicedTask<R>,
): R | undefined {
  // The task is a function of source and key alone.
  const [finished, setFinished] = useState<{ source: S; key: string; value: R }>();
  const started = useMemo(() => {
    if (source === undefined) return undefined;
    const known = recall<R>(source, key);
    if (known) return known;
    const running = task(source);
    const first = runSlice(running);
    if (first.done) return { value: remember(source, key, first.value) };
    return { running };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the key names what the task depends on
  }, [source, key]);
  useEffect(() => {
    if (!started || !('running' in started) || source === undefined) return;
    const abort = new AbortController();
    runSliced(started.running, abort.signal)
      .then((value) => {
        remember(source, key, value);
        setFinished({ source, key, value });
      })
      .catch(() => {
        // Cancelled: a newer answer or choice took its place.
      });
    return () => abort.abort();
  }, [started, source, key]);
  if (!started || source === undefined) return undefined;
  if ('value' in started) return started.value;
  return finished && finished.source === source && finished.key === key ? finished.value : recall<R>(source, key)?.value;
}
