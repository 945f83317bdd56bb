import { create } from 'zustand';
import { roleApi, type Role } from '../services/api';

export { ROLE_LABELS } from '../lib/permissions';

interface RoleState {
  role: Role;
  loaded: boolean;
  load: () => Promise<void>;
  setRole: (role: Role) => Promise<void>;
}

export const useRoleStore = create<RoleState>((set) => ({
  role: 'boss',
  loaded: false,
  load: async () => {
    try {
      set({ role: await roleApi.getCurrent({ quiet: true }), loaded: true });
    } catch {
      // keeps "boss"
      set({ loaded: true });
    }
  },
  setRole: async (role) => {
    await roleApi.setCurrent(role);
    set({ role });
  },
}));
