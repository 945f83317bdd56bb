// Toasts outside React components (the kit's message API is taken from its
// App context once the root mounts, so toasts follow the theme).
import type { MessageInstance } from 'antd/es/message/interface';
import { errorMessage } from '../services/errors';

let api: MessageInstance | undefined;

export function setToastApi(instance: MessageInstance): void {
  api = instance;
}

export const toast = {
  success: (text: string) => void api?.success(text),
  info: (text: string) => void api?.info(text),
  warning: (text: string) => void api?.warning(text),
  error: (text: string) => void api?.error(text),
  // A failed command: its payload's message as an error toast.
  failure: (rejection: unknown) => void api?.error(errorMessage(rejection)),
};
