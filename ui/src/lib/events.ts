// The page event sent after a store list may have changed.
export const STORES_CHANGED = 'ov:stores-changed';

export function dispatchStoresChanged(): void {
  window.dispatchEvent(new Event(STORES_CHANGED));
}

export function onStoresChanged(handler: () => void): () => void {
  window.addEventListener(STORES_CHANGED, handler);
  return () => window.removeEventListener(STORES_CHANGED, handler);
}
