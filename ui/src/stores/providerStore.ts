import { create } from 'zustand';
import { modelApi, type AiModel, type ProviderAccount } from '../services/api';

interface ProviderState {
  accounts: ProviderAccount[];
  models: AiModel[];
  loading: boolean;
  // Rejects with the command's failure; `loading` is cleared either way.
  refresh: () => Promise<void>;
}

export const useProviderStore = create<ProviderState>((set) => ({
  accounts: [],
  models: [],
  loading: false,
  refresh: async () => {
    set({ loading: true });
    try {
      const [accounts, models] = await Promise.all([modelApi.listAccounts(), modelApi.listModels()]);
      set({ accounts, models });
    } finally {
      set({ loading: false });
    }
  },
}));
