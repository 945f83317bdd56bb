// The theme choice cycle, the theme it resolves to and its palette.
import stylesheet from '../index.css?raw';

export type ThemeChoice = 'dark' | 'light' | 'system';
export type EffectiveTheme = 'dark' | 'light';

const CYCLE: ThemeChoice[] = ['dark', 'light', 'system'];

export function nextTheme(choice: ThemeChoice): ThemeChoice {
  return CYCLE[(CYCLE.indexOf(choice) + 1) % CYCLE.length];
}

export function effectiveTheme(choice: ThemeChoice, prefersDark: boolean): EffectiveTheme {
  if (choice === 'system') return prefersDark ? 'dark' : 'light';
  return choice;
}

export const THEME_LABELS: Record<ThemeChoice, string> = {
  dark: '暗色主题',
  light: '亮色主题',
  system: '跟随系统',
};

// The colours the component kit is given; each is a variable of the
// stylesheet's block for the theme, so the pages and the kit share one palette.
const KIT_COLOURS = {
  primary: '--accent',
  success: '--success',
  warning: '--warning',
  error: '--danger',
  accentText: '--accent-text',
  accentTextHover: '--accent-text-hover',
  accentTextSelected: '--accent-text-selected',
  accentStrong: '--accent-strong',
  accentStrongHover: '--accent-strong-hover',
  successText: '--success-text',
  warningText: '--warning-text',
  errorText: '--danger-text',
  errorTextHover: '--danger-text-hover',
  onError: '--on-danger',
  container: '--bg-container',
  elevated: '--bg-elevated',
  layout: '--bg-layout',
  text: '--text-primary',
  textSecondary: '--text-secondary',
  textTertiary: '--text-muted',
  border: '--border',
  borderSecondary: '--border-secondary',
  tooltipBg: '--tooltip-bg',
  tooltipText: '--tooltip-text',
} as const;

export type Palette = Record<keyof typeof KIT_COLOURS, string>;

const THEME_BLOCKS: Record<EffectiveTheme, string> = {
  dark: ':root {',
  light: ":root[data-theme='light'] {",
};

// The variables declared in a stylesheet's block for one theme; a value that
// is just `var(--other)` takes the other variable's value in the same block.
export function themeVariables(css: string, theme: EffectiveTheme): Record<string, string> {
  const start = css.indexOf(THEME_BLOCKS[theme]);
  if (start < 0) throw new Error(`the stylesheet has no ${theme} theme block`);
  const body = css.slice(start, css.indexOf('}', start));
  const declared = new Map([...body.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]));
  const resolve = (name: string): string => {
    const value = declared.get(name);
    if (value === undefined) throw new Error(`the ${theme} theme block lacks ${name}`);
    const reference = /^var\((--[\w-]+)\)$/.exec(value);
    return reference ? resolve(reference[1]) : value;
  };
  return Object.fromEntries([...declared.keys()].map((name) => [name, resolve(name)]));
}

export function paletteOf(variables: Readonly<Record<string, string>>): Palette {
  const entries = Object.entries(KIT_COLOURS).map(([key, name]) => {
    const value = variables[name];
    if (value === undefined) throw new Error(`the stylesheet lacks ${name}`);
    return [key, value];
  });
  return Object.fromEntries(entries) as Palette;
}

export const PALETTES: Record<EffectiveTheme, Palette> = {
  dark: paletteOf(themeVariables(stylesheet, 'dark')),
  light: paletteOf(themeVariables(stylesheet, 'light')),
};
