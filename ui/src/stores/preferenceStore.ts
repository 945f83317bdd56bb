import { create } from 'zustand';

export type Language = 'zh-CN' | 'en-US';
export type CloseBehavior = 'minimize' | 'exit';

interface PreferenceState {
  language: Language;
  closeBehavior: CloseBehavior;
  setLanguage: (language: Language) => void;
  setCloseBehavior: (closeBehavior: CloseBehavior) => void;
}

export const usePreferenceStore = create<PreferenceState>((set) => ({
  language: 'zh-CN',
  closeBehavior: 'minimize',
  setLanguage: (language) => set({ language }),
  setCloseBehavior: (closeBehavior) => set({ closeBehavior }),
}));
