import { create } from 'zustand';

export type DateRange = 'today' | '7d' | '30d';
export const ALL_STORES_LABEL = '全部店铺';

interface SelectionState {
  currentStoreId: string;
  currentStoreLabel: string;
  currentGroup: string;
  dateRange: DateRange;
  setCurrentStore: (id: string, label: string) => void;
  setCurrentGroup: (group: string) => void;
  setDateRange: (range: DateRange) => void;
}

export const useSelectionStore = create<SelectionState>((set) => ({
  currentStoreId: 'all',
  currentStoreLabel: ALL_STORES_LABEL,
  currentGroup: 'all',
  dateRange: 'today',
  setCurrentStore: (currentStoreId, currentStoreLabel) => set({ currentStoreId, currentStoreLabel }),
  setCurrentGroup: (currentGroup) => set({ currentGroup }),
  setDateRange: (dateRange) => set({ dateRange }),
}));
