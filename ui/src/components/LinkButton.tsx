// A table row's or a card's action drawn as a link. It is a real button, so
// Tab reaches it and Enter or Space press it, which an anchor without an
// address does not allow.
import { Button, type ButtonProps } from 'antd';
import { forwardRef } from 'react';

type LinkButtonProps = Omit<ButtonProps, 'type' | 'size'> & {
  // A quieter link in the secondary text colour.
  muted?: boolean;
};

export const LinkButton = forwardRef<HTMLButtonElement, LinkButtonProps>(function LinkButton(
  { muted, className, ...rest },
  ref,
) {
  const classes = ['ov-link-button', muted ? 'ov-link-button-muted' : '', className ?? ''].filter(Boolean).join(' ');
  return <Button ref={ref} type={muted ? 'text' : 'link'} size="small" className={classes} {...rest} />;
});
