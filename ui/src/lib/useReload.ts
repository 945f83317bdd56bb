// Loads a page's data whenever its loader changes (give it a memoised loader
// of the page's choices, or undefined while there is nothing to load). Only
// the answer of the latest request is kept, a failure is an error toast and
// keeps the previous data of the same loader. The loader starts its commands
// quiet (it passes them `{ quiet: true }`, or the options it is handed): a
// request that is no longer the latest shows nothing, and several failing
// commands of one load show one toast.
//
// `answered` tells whether the current loader has answered: until then
// `data` is the initial value, which is no answer and must not be shown as an
// empty one. A list command that sends a large answer in pieces can hand the
// first records over early: the loader passes the options it is handed (with
// `onRecords`) on to that list command, and `early` holds up to `earlyCount`
// records of the latest request in the answer's order (they stay until the
// next request, so a page can keep drawing them until its own view of the
// whole answer is ready).
import { useCallback, useEffect, useRef, useState } from 'react';
import { toast } from './toast';

export interface EarlyRecords<R> {
  onRecords: (records: R[]) => void;
}

// What a loader hands on to the list command whose early records are kept.
// `signal` aborts once the request is no longer the latest (a newer one took
// its place, or the page went away), so the rest of its answer is not sent.
export interface LoadOptions<R> extends EarlyRecords<R> {
  quiet: true;
  signal: AbortSignal;
}

export type Loader<T, R> = (options: LoadOptions<R>) => Promise<T>;

export interface ReloadOptions {
  // Records of the answer kept as they arrive; none when absent.
  earlyCount?: number;
}

// The first `limit` records of the pieces handed to `onRecords`, each piece
// appended in order; `onChange` gets the records so far whenever they grow.
export function earlyCollector<R>(limit: number, onChange: (records: R[]) => void): EarlyRecords<R> {
  let kept: R[] = [];
  return {
    onRecords(records) {
      if (kept.length >= limit || records.length === 0) return;
      kept = kept.concat(records.slice(0, limit - kept.length));
      onChange(kept);
    },
  };
}

const NO_RECORDS: never[] = [];

export function useReload<T, R = never>(initial: T, load: Loader<T, R> | undefined, options: ReloadOptions = {}) {
  const [empty] = useState(initial);
  const [answer, setAnswer] = useState<{ load: Loader<T, R>; data: T }>();
  const [failedFor, setFailedFor] = useState<Loader<T, R>>();
  const [early, setEarly] = useState<{ load: Loader<T, R>; records: R[] }>();
  // Busy from the first render when there is something to load, so no empty state flashes first.
  const [loading, setLoading] = useState(load !== undefined);
  const latest = useRef(0);
  const inFlight = useRef<AbortController | undefined>(undefined);
  const earlyCount = options.earlyCount ?? 0;
  const reload = useCallback(() => {
    inFlight.current?.abort();
    inFlight.current = undefined;
    if (!load) {
      setLoading(false);
      return;
    }
    const request = ++latest.current;
    const controller = new AbortController();
    inFlight.current = controller;
    setLoading(true);
    setEarly(undefined);
    const collector = earlyCollector<R>(earlyCount, (records) => {
      if (request === latest.current) setEarly({ load, records });
    });
    load({ quiet: true, onRecords: collector.onRecords, signal: controller.signal })
      .then((next) => {
        if (request === latest.current) setAnswer({ load, data: next });
      })
      .catch((error: unknown) => {
        if (request !== latest.current) return;
        setFailedFor(load);
        toast.failure(error);
      })
      .finally(() => {
        if (inFlight.current === controller) inFlight.current = undefined;
        if (request === latest.current) setLoading(false);
      });
  }, [load, earlyCount]);
  useEffect(() => {
    reload();
    // A request still running when the loader changes or the page goes away is ignored.
    return () => {
      latest.current += 1;
      inFlight.current?.abort();
      inFlight.current = undefined;
    };
  }, [reload]);
  const answered = load !== undefined && answer?.load === load;
  return {
    data: answered ? answer.data : empty,
    // The current loader answered.
    answered,
    // The current loader answered or failed: an empty `data` is now really empty.
    settled: answered || (load !== undefined && failedFor === load),
    loading,
    // Early records of the request in flight or last answered.
    early: early && early.load === load ? early.records : (NO_RECORDS as R[]),
    reload,
  };
}
