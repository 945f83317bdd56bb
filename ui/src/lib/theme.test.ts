import { theme as kit } from 'antd';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { PALETTES, effectiveTheme, nextTheme, paletteOf, themeVariables } from './theme';
import { kitTheme } from './themeConfig';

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

  it('light: muted text reaches 4.5:1 on cards, page and chips and stays lighter than secondary text', () => {
    const p = PALETTES.light;
    for (const background of [p.container, p.layout, cssVariables('light')['--bg-tertiary']]) {
      expect(contrast(p.textTertiary, background)).toBeGreaterThanOrEqual(4.5);
    }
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

// `top` laid over `under` at `alpha`, as colour-mix(in srgb, top alpha, under) does.
function over(top: string, under: string, alpha: number): string {
  const channel = (hex: string, i: number) => parseInt(hex.slice(i, i + 2), 16);
  return `#${[1, 3, 5]
    .map((i) => Math.round(channel(top, i) * alpha + channel(under, i) * (1 - alpha)).toString(16).padStart(2, '0'))
    .join('')}`;
}

describe('coloured text contrast', () => {
  const STATUS = [
    ['accentText', 'primary', 'colorInfoBg'],
    ['successText', 'success', 'colorSuccessBg'],
    ['warningText', 'warning', 'colorWarningBg'],
    ['errorText', 'error', 'colorErrorBg'],
  ] as const;

  it.each(['light', 'dark'] as const)('%s: status texts reach 4.5:1 on cards, page, chips and their own soft fills', (name) => {
    const p = PALETTES[name];
    const token = kit.getDesignToken(kitTheme(name));
    const chip = themeVariables(readFileSync(fileURLToPath(new URL('../index.css', import.meta.url)), 'utf8'), name)['--bg-tertiary'];
    const low: string[] = [];
    for (const [text, fill, softFill] of STATUS) {
      // The version pill: the colour at 12 % over the header.
      const pill = over(p[fill], p.container, 0.12);
      for (const [where, background] of Object.entries({ card: p.container, page: p.layout, elevated: p.elevated, chip, soft: token[softFill], pill })) {
        const ratio = contrast(p[text], background);
        if (ratio < 4.5) low.push(`${text} on ${where} ${background}: ${ratio.toFixed(2)}`);
      }
    }
    // The selected menu entry: accent text on the kit's active item fill.
    const menu = contrast(p.accentText, token.controlItemBgActive);
    if (menu < 4.5) low.push(`selected menu entry: ${menu.toFixed(2)}`);
    expect(low).toEqual([]);
  });

  it.each(['light', 'dark'] as const)('%s: text shades keep the hue of their palette colour, darker or lighter', (name) => {
    const p = PALETTES[name];
    const hue = (hex: string) => {
      const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255);
      const max = Math.max(r, g, b);
      const d = max - Math.min(r, g, b);
      const h = max === r ? ((g - b) / d) % 6 : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
      return (h * 60 + 360) % 360;
    };
    for (const [text, fill] of STATUS) {
      expect(Math.abs(hue(p[text]) - hue(p[fill])), `${text} against ${fill}`).toBeLessThan(20);
      if (name === 'light') expect(luminance(p[text])).toBeLessThanOrEqual(luminance(p[fill]));
      else expect(luminance(p[text])).toBeGreaterThanOrEqual(luminance(p[fill]));
    }
  });

  it.each(['light', 'dark'] as const)('%s: the kit draws text in the shades and is seeded with the palette for fills and borders', (name) => {
    const p = PALETTES[name];
    const config = kitTheme(name);
    const token = kit.getDesignToken(config);
    expect([token.colorSuccessText, token.colorWarningText, token.colorErrorText]).toEqual([p.successText, p.warningText, p.errorText]);
    // The fills and borders come from the palette's colours (the dark algorithm derives its own step of them).
    expect(config.token).toMatchObject({ colorSuccess: p.success, colorWarning: p.warning, colorError: p.error, colorPrimary: p.primary });
    expect(config.components?.Tag).toMatchObject({ colorSuccess: p.successText, colorWarning: p.warningText, colorError: p.errorText });
    expect(config.components?.Menu).toMatchObject({ itemSelectedColor: p.accentText });
  });

  // Text the kit draws in colours of its own making: the dark algorithm derives
  // its link and primary colours from the palette's, and the table's empty text
  // takes the "disabled" grey unless told otherwise.
  it.each(['light', 'dark'] as const)('%s: links, tabs, the pager, placeholders, buttons, selected and danger entries, field messages and empty tables reach 4.5:1', (name) => {
    const p = PALETTES[name];
    const config = kitTheme(name);
    const token = kit.getDesignToken(config);
    // A component's tokens: the global ones under the component's own.
    const component = (key: keyof NonNullable<typeof config.components>): Record<string, unknown> => ({
      ...token,
      ...config.components?.[key],
    });
    const button = component('Button');
    const table = component('Table');
    const tabs = component('Tabs');
    const pager = component('Pagination');
    const dropdown = component('Dropdown');
    const form = component('Form');
    // A colour as #rrggbb: #rgb spelled out, an rgba() one laid over its background as the page draws it.
    const solid = (colour: string, under: string) => {
      if (/^#[0-9a-f]{3}$/i.test(colour)) return `#${[...colour.slice(1)].map((c) => c + c).join('')}`;
      const m = /^rgba?\((\d+),\s*(\d+),\s*(\d+)(?:,\s*([\d.]+))?\)$/.exec(colour);
      if (!m) return colour;
      const hex = `#${[m[1], m[2], m[3]].map((c) => Number(c).toString(16).padStart(2, '0')).join('')}`;
      return over(hex, under, m[4] === undefined ? 1 : Number(m[4]));
    };
    // The accent's soft fill (a hint on the page) as drawn over the page.
    const accentSoft = cssVariables(name)['--accent-soft'];
    const soft = accentSoft.length === 9 ? over(accentSoft.slice(0, 7), p.layout, parseInt(accentSoft.slice(7), 16) / 255) : accentSoft;
    const cases: [string, string, string][] = [
      ['link on card', token.colorLink, p.container],
      ['link on page', token.colorLink, p.layout],
      ["link button on the accent's soft fill", String(button.colorLink), soft],
      ['selected tab', String(tabs.itemSelectedColor ?? tabs.colorPrimary), p.container],
      ['tab under the pointer', String(tabs.itemHoverColor ?? tabs.colorPrimaryHover), p.container],
      ['current page', String(pager.itemActiveColor ?? pager.colorPrimary), p.container],
      ['primary button', solid(token.colorTextLightSolid, p.container), String(button.colorPrimary)],
      ['hovered primary button', solid(token.colorTextLightSolid, p.container), String(button.colorPrimaryHover)],
      ['empty table text', solid(String(table.colorTextDisabled), p.container), p.container],
      ['hovered link', token.colorLinkHover, p.container],
      ['pressed link', token.colorLinkActive, p.container],
      ['placeholder on card', solid(token.colorTextPlaceholder, p.container), p.container],
      ['placeholder in dialog', solid(token.colorTextPlaceholder, p.elevated), p.elevated],
      // The kit's own defaults where the theme sets none.
      ['hovered default button', String(button.defaultHoverColor ?? button.colorPrimaryHover), p.container],
      ['danger button', String(button.colorError), p.container],
      ['danger button in dialog', String(button.colorError), p.elevated],
      ['hovered danger button', String(button.colorErrorHover), p.container],
      ['solid danger button', solid(String(button.dangerColor ?? button.colorTextLightSolid), p.container), String(button.colorError)],
      ['hovered solid danger button', solid(String(button.dangerColor ?? button.colorTextLightSolid), p.container), String(button.colorErrorHover)],
      // A list's selected entry (the store list in the header) on its fill, at rest and under the pointer.
      ['selected list entry', String(dropdown.colorPrimary), String(dropdown.controlItemBgActive)],
      ['selected list entry under the pointer', String(dropdown.colorPrimary), String(dropdown.controlItemBgActiveHover)],
      ['danger menu entry', String(dropdown.colorError), p.elevated],
      ['hovered danger menu entry', solid(String(dropdown.colorTextLightSolid), p.elevated), String(dropdown.colorError)],
      ['field error', String(form.colorError), p.elevated],
      ['field warning', String(form.colorWarning), p.elevated],
    ];
    const low = cases
      .map(([where, text, background]) => [where, text, background, contrast(text, background)] as const)
      .filter(([, , , ratio]) => !(ratio >= 4.5))
      .map(([where, text, background, ratio]) => `${where}: ${text} on ${background} ${ratio.toFixed(2)}`);
    expect(low).toEqual([]);
  });

  it('dark: secondary and muted text reach 4.5:1 on the chips and in empty states', () => {
    const p = PALETTES.dark;
    const chip = cssVariables('dark')['--bg-tertiary'];
    for (const background of [p.container, p.layout, chip]) {
      expect(contrast(p.textSecondary, background)).toBeGreaterThanOrEqual(4.5);
      expect(contrast(p.textTertiary, background)).toBeGreaterThanOrEqual(4.5);
    }
    expect(luminance(p.textTertiary)).toBeLessThan(luminance(p.textSecondary));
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
