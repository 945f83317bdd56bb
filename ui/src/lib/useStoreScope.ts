// A page's own store choice: the store list is loaded once, and "all stores"
// is a choice of its own.
import { useEffect, useState } from 'react';
import { storeApi, type Store } from '../services/api';
import { ALL_STORES, storeArg } from './stores';
import { toast } from './toast';

export function useStoreScope() {
  const [stores, setStores] = useState<Store[]>([]);
  const [choice, setChoice] = useState(ALL_STORES);
  useEffect(() => {
    storeApi.list().then(setStores).catch(toast.failure);
  }, []);
  return { stores, choice, setChoice, storeId: storeArg(choice) };
}

export type StoreScope = ReturnType<typeof useStoreScope>;
