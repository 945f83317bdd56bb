// The program's one update controller, over the shell's updater and restart.
import { useStore } from 'zustand';
import { toast } from '../lib/toast';
import { processApi, updater, type Update } from '../shell';
import { createUpdateController, type UpdateControllerState } from './controller';

export const updateController = createUpdateController<Update>(
  {
    check: () => updater.check(),
    download: (update, onEvent) => updater.download(update, onEvent),
    install: (update) => updater.install(update),
    restart: () => processApi.restart(),
  },
  {
    toastSuccess: toast.success,
    toastError: toast.error,
    warn: (...args) => console.warn(...args),
    error: (...args) => console.error(...args),
  },
);

export function useUpdateController<T>(pick: (state: UpdateControllerState<Update>) => T): T {
  return useStore(updateController, pick);
}
