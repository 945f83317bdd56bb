import { describe, expect, it } from 'vitest';
import { MAIN_MENU, SYSTEM_MENU, selectedMenuKey } from './menu';

describe('selectedMenuKey', () => {
  it.each([
    ['/', '/'],
    ['/stores', '/stores'],
    ['/products', '/products'],
    ['/products/B0DEMO0001', '/products'],
    ['/settings', '/settings'],
    ['/about', '/about'],
    ['/nowhere', '/nowhere'],
  ])('%s selects %s', (path, key) => {
    expect(selectedMenuKey(path)).toBe(key);
  });

  it('has the fourteen entries', () => {
    expect(MAIN_MENU.length + SYSTEM_MENU.length).toBe(14);
  });
});
