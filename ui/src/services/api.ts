// Typed wrappers of the application's commands; pages call commands only through these.
import { invoke } from '../shell';

export type Role = 'boss' | 'operator' | 'advertiser' | 'finance' | 'viewer';

export const roleApi = {
  getCurrent: () => invoke<Role>('get_current_role'),
  setCurrent: (role: Role) => invoke<void>('set_current_role', { role }),
};
