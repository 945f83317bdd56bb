import { Alert, Button, Modal, Typography } from 'antd';
import { Copy } from 'lucide-react';
import { useRef } from 'react';
import { useOpeningFocus } from '../../components/useOpeningFocus';
import { copyText } from '../../lib/copy';
import type { IssuedMcpToken } from '../../services/api';

interface IssuedTokenDialogProps {
  // The token just issued; null when there is none to show.
  issued: IssuedMcpToken | null;
  // Called on every way of closing; the owner drops the token then.
  onClose: () => void;
  // Called once the dialog is gone from the page.
  afterClose?: () => void;
}

// Gives `button` the focus if it is drawn; answers whether it has it.
function focusDrawn(button: HTMLElement | null): boolean {
  if (!button || button.getClientRects().length === 0) return false;
  if (document.activeElement !== button) button.focus();
  return document.activeElement === button;
}

// Shows a freshly issued token's plain text once. Nothing here keeps it: the
// dialog's content is destroyed when it closes.
//
// It opens while the seller may still be pressing keys meant for the issue
// dialog (a second Enter on its name field). So the focus goes to 复制, where
// Enter only copies, as soon as the button is drawn, and nothing takes it
// before: the kit's focus lock stays off until then, as it puts the focus on
// the first control it finds, the close button, where that Enter would close
// the dialog and lose the token for good. The lock does the same with focus
// that leaves the dialog later, which is why the issue dialog closing behind
// this one does not hand the focus back to its opener.
export function IssuedTokenDialog({ issued, onClose, afterClose }: IssuedTokenDialogProps) {
  const open = issued !== null;
  const copyButton = useRef<HTMLButtonElement>(null);
  const [placed, setPlaced] = useOpeningFocus(open, () => focusDrawn(copyButton.current));

  return (
    <Modal
      title="Token 已签发"
      open={open}
      mask={{ closable: false }}
      focusable={{ trap: placed }}
      destroyOnHidden
      onCancel={onClose}
      // The kit focuses the dialog itself once it has opened, unless the focus is in it already.
      afterOpenChange={(opened) => {
        if (opened && !placed) setPlaced(focusDrawn(copyButton.current));
      }}
      afterClose={afterClose}
      footer={
        <Button type="primary" onClick={onClose}>
          我已保存
        </Button>
      }
    >
      {issued && (
        <div className="flex flex-col gap-3" data-testid="mcp-issued-token">
          <Alert type="warning" showIcon title="此明文仅展示一次，请立即复制保存。关闭后将无法再次查看。" />
          <div style={{ color: 'var(--text-secondary)' }}>{issued.name}</div>
          <div className="flex items-start gap-2">
            <Typography.Text code data-testid="mcp-token-text" style={{ wordBreak: 'break-all', flex: 1 }}>
              {issued.token}
            </Typography.Text>
            <Button ref={copyButton} size="small" icon={<Copy size={14} />} onClick={() => void copyText(issued.token, ' token')}>
              复制
            </Button>
          </div>
        </div>
      )}
    </Modal>
  );
}
