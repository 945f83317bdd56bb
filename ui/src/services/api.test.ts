import { describe, expect, it } from 'vitest';
import { compact } from './api';

describe('compact', () => {
  it('leaves out keys whose value is undefined and keeps null, empty and false', () => {
    expect(compact({ a: undefined, b: null, c: '', d: false, e: 0 })).toEqual({ b: null, c: '', d: false, e: 0 });
    expect(Object.keys(compact({ groupId: undefined }))).toEqual([]);
  });
});
