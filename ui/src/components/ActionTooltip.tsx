// The tip of a button that opens a dialog or a confirmation. A click hides
// it until the pointer leaves: a tip left open under the dialog (the pointer
// has not moved off the button, which the dialog now covers) would take the
// Escape meant for the dialog.
import { Tooltip, type TooltipProps } from 'antd';
import { useState } from 'react';

export function ActionTooltip({ children, ...props }: TooltipProps) {
  const [open, setOpen] = useState(false);
  const [clicked, setClicked] = useState(false);
  return (
    <Tooltip
      {...props}
      open={open && !clicked}
      onOpenChange={(next) => {
        setOpen(next);
        if (!next) setClicked(false);
      }}
    >
      <span className="inline-flex" onClickCapture={() => setClicked(true)}>
        {children}
      </span>
    </Tooltip>
  );
}
