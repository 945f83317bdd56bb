import { describe, expect, it } from 'vitest';
import { effectiveTheme, nextTheme } from './theme';

describe('theme', () => {
  it.each([
    ['dark', 'light'],
    ['light', 'system'],
    ['system', 'dark'],
  ] as const)('after %s comes %s', (choice, next) => {
    expect(nextTheme(choice)).toBe(next);
  });

  it.each([
    ['dark', false, 'dark'],
    ['dark', true, 'dark'],
    ['light', true, 'light'],
    ['system', true, 'dark'],
    ['system', false, 'light'],
  ] as const)('%s with a dark desktop %s is %s', (choice, prefersDark, expected) => {
    expect(effectiveTheme(choice, prefersDark)).toBe(expected);
  });
});
