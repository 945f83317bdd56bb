// A page's own store choice: the store list is loaded once, and "all stores"
// is a choice of its own.
import { useCallback, useEffect, useState } from 'react';
import { storeApi, type Store } from '../services/api';
import { DEFAULT_CURRENCY, scopeCurrency, storeCurrency } from './currency';
import { ALL_STORES, storeArg } from './stores';
import { toast } from './toast';

export function useStoreScope() {
  const [stores, setStores] = useState<Store[]>([]);
  // The store list has answered (or failed): store labels and currencies are final.
  const [storesLoaded, setStoresLoaded] = useState(false);
  const [choice, setChoice] = useState(ALL_STORES);
  useEffect(() => {
    storeApi
      .list()
      .then(setStores)
      .catch(toast.failure)
      .finally(() => setStoresLoaded(true));
  }, []);
  const storeId = storeArg(choice);
  // The one currency of the choice, when its stores share one.
  const currency = scopeCurrency(stores, storeId);
  // The currency of a record's amounts: its store's, else the choice's.
  const currencyOf = useCallback(
    (recordStoreId: string | null | undefined) => storeCurrency(stores, recordStoreId) ?? currency ?? DEFAULT_CURRENCY,
    [stores, currency],
  );
  return { stores, storesLoaded, choice, setChoice, storeId, currency, currencyOf };
}

export type StoreScope = ReturnType<typeof useStoreScope>;
