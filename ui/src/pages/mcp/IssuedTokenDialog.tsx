import { Alert, Button, Modal, Typography } from 'antd';
import { Copy } from 'lucide-react';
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

// Shows a freshly issued token's plain text once. Nothing here keeps it: the
// dialog's content is destroyed when it closes.
export function IssuedTokenDialog({ issued, onClose, afterClose }: IssuedTokenDialogProps) {
  return (
    <Modal
      title="Token 已签发"
      open={issued !== null}
      mask={{ closable: false }}
      destroyOnHidden
      onCancel={onClose}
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
            <Button size="small" icon={<Copy size={14} />} onClick={() => void copyText(issued.token, ' token')}>
              复制
            </Button>
          </div>
        </div>
      )}
    </Modal>
  );
}
