import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { PALETTES, effectiveTheme, nextTheme, paletteOf, themeVariables } from './theme';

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

// WCAG contrast ratio of two #rrggbb colours.
function luminance(hex: string): number {
  const channels = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255);
  const [r, g, b] = channels.map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a: string, b: string): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// The stylesheet's variables of one theme block.
function cssVariables(block: 'dark' | 'light'): Record<string, string> {
  const css = readFileSync(fileURLToPath(new URL('../index.css', import.meta.url)), 'utf8');
  const start = block === 'dark' ? css.indexOf(':root {') : css.indexOf(":root[data-theme='light'] {");
  const body = css.slice(start, css.indexOf('}', start));
  return Object.fromEntries([...body.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]));
}

describe('palette contrast', () => {
  it.each(['light', 'dark'] as const)('%s: body and secondary text reach 4.5:1 on cards and page', (name) => {
    const p = PALETTES[name];
    for (const background of [p.container, p.layout]) {
      expect(contrast(p.text, background)).toBeGreaterThanOrEqual(4.5);
      expect(contrast(p.textSecondary, background)).toBeGreaterThanOrEqual(4.5);
    }
  });

  it('light: muted text reaches 4.5:1 on cards and stays lighter than secondary text', () => {
    const p = PALETTES.light;
    expect(contrast(p.textTertiary, p.container)).toBeGreaterThanOrEqual(4.5);
    expect(contrast(p.textTertiary, p.layout)).toBeGreaterThanOrEqual(4);
    expect(luminance(p.textTertiary)).toBeGreaterThan(luminance(p.textSecondary));
  });

  it('dark: muted text stays readable', () => {
    const p = PALETTES.dark;
    expect(contrast(p.textTertiary, p.container)).toBeGreaterThanOrEqual(3);
  });

  it.each(['light', 'dark'] as const)('%s: cards stand apart from the page behind them', (name) => {
    const p = PALETTES[name];
    expect(p.container.toLowerCase()).not.toBe(p.layout.toLowerCase());
    expect(contrast(p.container, p.layout)).toBeGreaterThanOrEqual(1.05);
  });

  it.each(['light', 'dark'] as const)('%s: the stylesheet uses the same text colours as the kit', (name) => {
    const vars = cssVariables(name);
    expect(vars['--text-primary']).toBe(PALETTES[name].text);
    expect(vars['--text-secondary']).toBe(PALETTES[name].textSecondary);
    expect(vars['--text-muted']).toBe(PALETTES[name].textTertiary);
  });
});

describe('palette from the stylesheet', () => {
  it.each(['light', 'dark'] as const)('%s: every kit colour is a full hex colour of the stylesheet', (name) => {
    for (const value of Object.values(PALETTES[name])) expect(value).toMatch(/^#[0-9a-f]{6}$/);
  });

  it('reads one block per theme and resolves references within it', () => {
    const css = `:root { --a: #111111; --b: var(--a); --c: var(--b); }
      :root[data-theme='light'] { --a: #eeeeee; --b: var(--a); }`;
    expect(themeVariables(css, 'dark')).toEqual({ '--a': '#111111', '--b': '#111111', '--c': '#111111' });
    expect(themeVariables(css, 'light')).toEqual({ '--a': '#eeeeee', '--b': '#eeeeee' });
  });

  it.each([
    [':root { --a: var(--missing); }', 'dark', 'lacks --missing'],
    [':root { --a: #111111; }', 'light', 'no light theme block'],
  ] as const)('%s as %s fails: %s', (css, theme, message) => {
    expect(() => themeVariables(css, theme)).toThrow(message);
  });

  it('a palette names the variable it misses', () => {
    const variables = { ...cssVariables('dark') };
    expect(() => paletteOf(variables)).not.toThrow();
    delete variables['--tooltip-text'];
    expect(() => paletteOf(variables)).toThrow('--tooltip-text');
  });
});
