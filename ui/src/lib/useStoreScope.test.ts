import { describe, expect, it } from 'vitest';
import { storeArg } from './useStoreScope';

describe('store choice', () => {
  it('sends no store for "all" and the id otherwise', () => {
    expect(storeArg('all')).toBeUndefined();
    expect(storeArg('s-1')).toBe('s-1');
  });
});
