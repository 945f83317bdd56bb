// The place of a dialog that is drawn only while it is open or closing. It
// stays while it closes, so the kit's dialog closes in full and gives the
// focus back to what opened it; once it has gone, what was typed in it (a
// secret above all) goes with it, and each opening draws it anew: empty, or
// from what it was opened for.
import { Fragment, useRef, useState, type ReactNode } from 'react';

// What the slot gives the dialog it draws.
export interface SlotDialogProps {
  open: boolean;
  onClose: () => void;
  afterClose: () => void;
}

export function useDialogSlot<T = null>() {
  const [shown, setShown] = useState<{ value: T; open: boolean; key: number }>();
  const openings = useRef(0);
  const close = () => setShown((now) => now && { ...now, open: false });
  const dialog: SlotDialogProps = {
    open: shown?.open ?? false,
    onClose: close,
    afterClose: () => setShown((now) => (now?.open ? now : undefined)),
  };
  return {
    // Opens the dialog for `value`.
    show: (value: T) => setShown({ value, open: true, key: ++openings.current }),
    close,
    // The dialog `draw` makes of the value it was opened for, while it is open or closing.
    render: (draw: (value: T, dialog: SlotDialogProps) => ReactNode) =>
      shown ? <Fragment key={shown.key}>{draw(shown.value, dialog)}</Fragment> : null,
  };
}
