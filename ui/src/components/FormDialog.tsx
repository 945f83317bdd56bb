// A dialog holding a form. It opens with the focus in its first field, and
// Enter in a one-line field submits it as its OK button does; a dialog that
// is closing, or whose submit is still under way, submits nothing. The field
// takes the focus as soon as it is drawn, not once the opening animation is
// over, and nothing before it does (on the close button an early Enter would
// close the dialog). Where a check fails, the submit (lib/useFormSubmit)
// brings the first field in error into view; the helpers below also serve
// forms that are not in a FormDialog.
import { Modal, type ModalProps } from 'antd';
import { useCallback, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { useOpeningFocus } from './useOpeningFocus';

// One-line fields whose Enter means "done".
const SUBMITTING_TYPES = new Set(['text', 'password', 'search', 'email', 'number', 'tel', 'url']);

// Focuses the first visible field under `root` that takes input, unless a
// field there has the focus already; answers whether a field there has it.
export function focusFirstField(root: HTMLElement | null): boolean {
  if (!root) return false;
  const current = document.activeElement;
  if (current && current !== root && root.contains(current) && current.matches('input, textarea')) return true;
  const fields = root.querySelectorAll<HTMLInputElement | HTMLTextAreaElement>('input, textarea');
  const first = [...fields].find(
    (field) => !field.disabled && !field.readOnly && field.type !== 'hidden' && field.getClientRects().length > 0,
  );
  first?.focus({ preventScroll: false });
  return !!first && document.activeElement === first;
}

// A key handler for the element around a form: Enter in a one-line field
// calls `submit`. Enter in a text area (a new line), in a select (its own
// choice) and while an input method is composing keeps its usual meaning.
export function submitOnEnter(submit: () => void) {
  return (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== 'Enter' || event.defaultPrevented) return;
    if (event.nativeEvent.isComposing || event.nativeEvent.keyCode === 229) return;
    if (event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
    const target = event.target;
    if (!(target instanceof HTMLInputElement) || !SUBMITTING_TYPES.has(target.type)) return;
    if (target.closest('.ant-select, .ant-picker')) return;
    event.preventDefault();
    submit();
  };
}

// A submit: a promise when it goes on after it returns (a check, a save).
export type Submit = () => void | Promise<unknown>;

// The submit that Enter and the OK button call. The kit keeps a closing
// dialog's content as it was last drawn while open, handlers and all, so a
// key or a click on it must not trust what those handlers were made with:
// what the dialog is now is read when the key comes. Nothing is submitted
// while the dialog is closing (Escape, "取消", a save that succeeded), while
// `blocked` (its OK busy or off), nor while an earlier submit is under way;
// a submit counts as under way until the drawing after it ended, the one
// that closes the dialog when it succeeded. One that failed leaves the
// dialog open, to be tried again.
export function useDialogSubmit(open: boolean, blocked: boolean, onSubmit: Submit): () => void {
  const live = useRef({ open, blocked, onSubmit, running: false });
  const [ended, setEnded] = useState(0);
  useLayoutEffect(() => {
    Object.assign(live.current, { open, blocked, onSubmit });
  });
  useLayoutEffect(() => {
    live.current.running = false;
  }, [ended]);
  return useCallback(() => {
    const now = live.current;
    if (!now.open || now.blocked || now.running) return;
    const pending = now.onSubmit();
    if (!pending) return;
    now.running = true;
    const end = () => setEnded((count) => count + 1);
    pending.then(end, end);
  }, []);
}

type FormDialogProps = Omit<ModalProps, 'onOk' | 'children'> & {
  // The OK button's action, and Enter's. A footer of its own reaches it
  // through the kit's OK button (the footer function's `OkBtn`).
  onSubmit: Submit;
  children: ReactNode;
};

export function FormDialog({ onSubmit, afterOpenChange, children, ...props }: FormDialogProps) {
  const body = useRef<HTMLDivElement>(null);
  const { open } = props;
  // The first frame that draws the fields gives the first one the focus.
  const [placed, setPlaced] = useOpeningFocus(!!open, () => focusFirstField(body.current));
  // Enter does what the OK button would do, so nothing while that is busy or off.
  const submit = useDialogSubmit(!!open, !!(props.confirmLoading || props.okButtonProps?.disabled), onSubmit);
  return (
    <Modal
      {...props}
      onOk={submit}
      focusable={{ ...props.focusable, trap: placed && props.focusable?.trap !== false }}
      afterOpenChange={(opened) => {
        // A form without a field to focus gets its lock once it has opened.
        if (opened) {
          focusFirstField(body.current);
          setPlaced(true);
        }
        afterOpenChange?.(opened);
      }}
    >
      <div ref={body} onKeyDown={submitOnEnter(submit)}>
        {children}
      </div>
    </Modal>
  );
}
