// One action of a dialog or a button, the way every page runs them: `busy`
// is on while a run is under way, a success shows its text, and a failure is
// shown once (an error toast with the failure's message, unless the action
// shows failures its own way). `run` never rejects: a handler may start it
// without awaiting it, and a confirmation dialog may return it from its OK
// handler to keep its button busy.
//
// Checks that stop an action before it starts (a missing field, nothing to
// send) belong to the caller, before `run`: the action is then not busy.
import { useState } from 'react';
import { toast } from './toast';

export interface ActionOptions<A extends unknown[], T> {
  // A loading message kept up while the action runs.
  progress?: string | ((...args: A) => string);
  // A success toast once the action has finished: a text, or one made from
  // its answer (undefined shows nothing).
  success?: string | ((answer: T, ...args: A) => string | undefined);
  // Shows a failure in place of the error toast.
  failure?: (error: unknown) => void;
}

export interface Action<A extends unknown[]> {
  busy: boolean;
  run: (...args: A) => Promise<void>;
}

export function useAction<A extends unknown[], T>(
  action: (...args: A) => Promise<T>,
  options: ActionOptions<A, T> = {},
): Action<A> {
  // Runs under way; one run ending leaves the others busy.
  const [running, setRunning] = useState(0);
  const run = async (...args: A) => {
    const { progress, success, failure = toast.failure } = options;
    setRunning((count) => count + 1);
    const closeProgress = progress === undefined ? undefined : toast.loading(typeof progress === 'string' ? progress : progress(...args));
    try {
      const answer = await action(...args);
      const text = typeof success === 'function' ? success(answer, ...args) : success;
      if (text !== undefined) toast.success(text);
    } catch (error) {
      failure(error);
    } finally {
      closeProgress?.();
      setRunning((count) => count - 1);
    }
  };
  return { busy: running > 0, run };
}
