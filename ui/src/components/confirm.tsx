// Confirmations of actions that delete or replace data. They open with the
// focus on "取消", so an Enter pressed out of habit cancels.
import { Popconfirm, type ModalFuncProps, type PopconfirmProps } from 'antd';
import type { HookAPI } from 'antd/es/modal/useModal';
import { useId, useRef, type MouseEvent } from 'react';

// A confirmation dialog whose OK button is a danger button.
export function confirmDestructive(modal: HookAPI, props: ModalFuncProps) {
  return modal.confirm({
    cancelText: '取消',
    ...props,
    okButtonProps: { danger: true, ...props.okButtonProps },
    focusable: { ...props.focusable, autoFocusButton: 'cancel' },
  });
}

// The kit waits for a promise its OK handler returns (the OK button spins and
// the pop-up stays until it settles), though its props declare the handler's
// answer void; these props say so, so an action can be handed over as it is.
export type SafePopconfirmProps = Omit<PopconfirmProps, 'onConfirm'> & {
  onConfirm?: (event?: MouseEvent<HTMLElement>) => void | Promise<void>;
};

// A pop-up confirmation beside its trigger. The focus moves into it, onto its
// cancel button, when it opens (Tab goes on to its OK button, which a pop-up
// drawn at the end of the page would otherwise not be reachable by), and goes
// back to the trigger when it closes.
export function SafePopconfirm({ onOpenChange, cancelButtonProps, onConfirm, ...props }: SafePopconfirmProps) {
  const id = useId();
  const opener = useRef<HTMLElement | null>(null);
  return (
    <Popconfirm
      {...props}
      onConfirm={onConfirm as PopconfirmProps['onConfirm']}
      cancelButtonProps={{ ...cancelButtonProps, ...{ 'data-ov-cancel': id } }}
      onOpenChange={(open) => {
        if (open) {
          opener.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
          // The pop-up is drawn after this call.
          requestAnimationFrame(() =>
            document.querySelector<HTMLElement>(`[data-ov-cancel="${CSS.escape(id)}"]`)?.focus({ preventScroll: true }),
          );
        } else {
          const focus = document.activeElement;
          if (!focus || focus === document.body || focus.closest('.ant-popover')) opener.current?.focus({ preventScroll: true });
          opener.current = null;
        }
        onOpenChange?.(open);
      }}
    />
  );
}
