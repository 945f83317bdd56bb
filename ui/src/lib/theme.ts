// The theme choice cycle and the theme it resolves to.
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

interface Palette {
  primary: string;
  success: string;
  warning: string;
  error: string;
  container: string;
  elevated: string;
  layout: string;
  text: string;
  textSecondary: string;
  textTertiary: string;
  border: string;
  borderSecondary: string;
  tooltipBg: string;
  tooltipText: string;
}

export const PALETTES: Record<EffectiveTheme, Palette> = {
  dark: {
    primary: '#5090f0',
    success: '#5ec26a',
    warning: '#e8c44a',
    error: '#f0554a',
    container: '#232325',
    elevated: '#2a2a2d',
    layout: '#1a1a1c',
    text: '#dcdcde',
    textSecondary: '#8a8a8d',
    textTertiary: '#707074',
    border: '#353538',
    borderSecondary: '#2a2a2d',
    tooltipBg: '#2a2a2d',
    tooltipText: '#dcdcde',
  },
  light: {
    primary: '#2563eb',
    success: '#10b981',
    warning: '#f59e0b',
    error: '#ef4444',
    container: '#ffffff',
    elevated: '#ffffff',
    layout: '#f5f7fb',
    text: '#1d2129',
    // Dark enough for 13 px text on the cards and the page (at least 4.5:1).
    textSecondary: '#5c6573',
    textTertiary: '#6e7786',
    border: '#e8eaf0',
    borderSecondary: '#eef1f6',
    tooltipBg: '#1d2129',
    tooltipText: '#ffffff',
  },
};
