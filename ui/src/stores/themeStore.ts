import { create } from 'zustand';
import { nextTheme, type ThemeChoice } from '../lib/theme';

interface ThemeState {
  theme: ThemeChoice;
  sidebarCollapsed: boolean;
  toggleTheme: () => void;
  setTheme: (theme: ThemeChoice) => void;
  toggleSidebar: () => void;
}

export const useThemeStore = create<ThemeState>((set) => ({
  theme: 'light',
  sidebarCollapsed: false,
  toggleTheme: () => set((state) => ({ theme: nextTheme(state.theme) })),
  setTheme: (theme) => set({ theme }),
  toggleSidebar: () => set((state) => ({ sidebarCollapsed: !state.sidebarCollapsed })),
}));
