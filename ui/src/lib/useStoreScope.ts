// A page's own store choice: the store list is loaded once, and "all stores"
// is a choice of its own.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { storeApi, type Store } from '../services/api';
import { DEFAULT_CURRENCY, scopeCurrency, storeCurrency } from './currency';
import { ALL_STORES, liveStores, storeArg } from './stores';
import { toast } from './toast';

export function useStoreScope() {
  // Every store, soft-deleted ones too: their records stay, in their store's currency.
  const [known, setKnown] = useState<Store[]>([]);
  // The store list has answered (or failed): store labels and currencies are final.
  const [storesLoaded, setStoresLoaded] = useState(false);
  const [choice, setChoice] = useState(ALL_STORES);
  useEffect(() => {
    storeApi
      .listWithDeleted()
      .then(setKnown)
      .catch(toast.failure)
      .finally(() => setStoresLoaded(true));
  }, []);
  // The stores one can choose.
  const stores = useMemo(() => liveStores(known), [known]);
  const storeId = storeArg(choice);
  // The one currency of the choice, when its stores share one.
  const currency = scopeCurrency(stores, storeId);
  // The currency of a record's amounts: its store's, live or not, else the choice's.
  const currencyOf = useCallback(
    (recordStoreId: string | null | undefined) => storeCurrency(known, recordStoreId) ?? currency ?? DEFAULT_CURRENCY,
    [known, currency],
  );
  return { stores, storesLoaded, choice, setChoice, storeId, currency, currencyOf };
}

export type StoreScope = ReturnType<typeof useStoreScope>;
