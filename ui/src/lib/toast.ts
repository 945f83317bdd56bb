// Toasts outside React components (the kit's message API is taken from its
// App context once the root mounts, so toasts follow the theme).
import type { MessageInstance } from 'antd/es/message/interface';
import { CommandFailure, errorMessage } from '../services/errors';

let api: MessageInstance | undefined;

export function setToastApi(instance: MessageInstance): void {
  api = instance;
}

export const toast = {
  success: (text: string) => void api?.success(text),
  info: (text: string) => void api?.info(text),
  warning: (text: string) => void api?.warning(text),
  error: (text: string) => void api?.error(text),
  // A loading message that stays until the returned function closes it.
  loading: (text: string): (() => void) => {
    const close = api?.loading(text, 0);
    return () => close?.();
  },
  // A failure as an error toast with its payload's message. A command failure
  // is shown once: the command wrapper shows it unless the call was made
  // quiet, and passing it on here again adds nothing. So a catch may hand
  // everything here: what the wrapper has not shown (a shell call's failure,
  // an unexpected error) still shows.
  failure: (rejection: unknown) => {
    if (rejection instanceof CommandFailure) {
      if (rejection.shown) return;
      rejection.shown = true;
    }
    void api?.error(errorMessage(rejection));
  },
};
