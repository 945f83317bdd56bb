import { create } from 'zustand';
import { roleApi, type Role } from '../services/api';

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
      set({ role: await roleApi.getCurrent(), loaded: true });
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

export const ROLE_LABELS: Record<Role, string> = {
  boss: '老板',
  finance: '财务',
  operator: '运营',
  advertiser: '广告',
  viewer: '只读访客',
};
