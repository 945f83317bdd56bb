import { create } from 'zustand';
import { modelApi, type AiModel, type CallOptions, type ProviderAccount } from '../services/api';

interface ProviderState {
  accounts: ProviderAccount[];
  models: AiModel[];
  loading: boolean;
  // Rejects with the command's failure; `loading` is cleared either way.
  // The options go with both commands.
  refresh: (options?: CallOptions) => Promise<void>;
}

export const useProviderStore = create<ProviderState>((set) => ({
  accounts: [],
  models: [],
  loading: false,
  refresh: async (options) => {
    set({ loading: true });
    try {
      const [accounts, models] = await Promise.all([modelApi.listAccounts(options), modelApi.listModels(undefined, options)]);
      set({ accounts, models });
    } finally {
      set({ loading: false });
    }
  },
}));
