// Loads a page's data whenever its loader changes (give it a memoised loader
// of the page's choices, or undefined while there is nothing to load). Only
// the answer of the latest request is kept, a failure is an error toast and
// keeps the previous data. The loader's commands run quietly: a request that
// is no longer the latest shows nothing, and several failing commands of one
// load show one toast.
import { useCallback, useEffect, useRef, useState } from 'react';
import { quietly } from '../services/api';
import { toast } from './toast';

export function useReload<T>(initial: T, load: (() => Promise<T>) | undefined) {
  const [data, setData] = useState<T>(initial);
  // Busy from the first render when there is something to load, so no empty state flashes first.
  const [loading, setLoading] = useState(load !== undefined);
  const latest = useRef(0);
  const reload = useCallback(() => {
    if (!load) {
      setLoading(false);
      return;
    }
    const request = ++latest.current;
    setLoading(true);
    quietly(load)
      .then((next) => {
        if (request === latest.current) setData(next);
      })
      .catch((error: unknown) => {
        if (request === latest.current) toast.failure(error);
      })
      .finally(() => {
        if (request === latest.current) setLoading(false);
      });
  }, [load]);
  useEffect(() => {
    reload();
    // A request still running when the loader changes or the page goes away is ignored.
    return () => {
      latest.current += 1;
    };
  }, [reload]);
  return { data, loading, reload };
}
