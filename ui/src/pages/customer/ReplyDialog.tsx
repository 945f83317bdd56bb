import { Button, Input, Typography, type ButtonProps } from 'antd';
import { Sparkles } from 'lucide-react';
import { useEffect, useState } from 'react';
import { FormDialog } from '../../components/FormDialog';
import { toast } from '../../lib/toast';
import { useAction } from '../../lib/useAction';
import { customerApi, type BuyerMessage } from '../../services/api';
import { errorMessage } from '../../services/errors';
import { initialReply, isSent } from './logic';

interface Props {
  message: BuyerMessage | null;
  onClose: () => void;
  onSent: () => void;
}

// Reply to one buyer message: AI draft or hand-written text, recorded as sent.
export function ReplyDialog({ message, onClose, onSent }: Props) {
  const [reply, setReply] = useState('');

  useEffect(() => {
    if (message) setReply(initialReply(message));
  }, [message]);

  const drafting = useAction(
    async (id: string) => {
      const answer = await customerApi.generateReply(id, { quiet: true });
      setReply(answer?.aiDraft ?? '');
    },
    {
      success: 'AI 已起草，请人工确认后发送',
      // A drafting failure is a warning of this dialog's own.
      failure: (error) => toast.warning(errorMessage(error)),
    },
  );
  const sending = useAction(
    async (id: string, text: string) => {
      await customerApi.sendReply(id, text);
      onClose();
      onSent();
    },
    { success: '已发送（人工确认）' },
  );

  const draft = () => {
    if (message) void drafting.run(message.id);
  };

  const send = () => {
    if (!message) return;
    const text = reply.trim();
    if (text === '') {
      toast.warning('请填写回复内容');
      return;
    }
    return sending.run(message.id, text);
  };

  const sent = message ? isSent(message) : false;

  return (
    <FormDialog
      title="回复买家"
      open={message !== null}
      width={620}
      onCancel={onClose}
      onSubmit={send}
      destroyOnHidden
      okText={sent ? '重新发送' : '发送回复'}
      cancelText="取消"
      confirmLoading={sending.busy}
      okButtonProps={{ 'data-testid': 'reply-send' } as ButtonProps}
    >
      {message && (
        <div className="flex flex-col gap-3" data-testid="reply-dialog">
          <div className="rounded-md p-3" style={{ background: 'var(--bg-tertiary)' }}>
            <div style={{ fontWeight: 500 }}>
              {message.buyer || '买家'} · {message.subject || '（无主题）'}
            </div>
            <div className="mt-1 whitespace-pre-wrap" style={{ color: 'var(--text-secondary)' }}>
              {message.body || '—'}
            </div>
          </div>
          <div className="flex items-center justify-between">
            <span>回复内容</span>
            <Button size="small" icon={<Sparkles size={14} />} loading={drafting.busy} onClick={draft}>
              AI 起草
            </Button>
          </div>
          <Input.TextArea
            rows={5}
            value={reply}
            onChange={(event) => setReply(event.target.value)}
            placeholder="手动填写或点「AI 起草」，发送前请人工确认文案"
          />
          <Typography.Text type="secondary" className="text-xs">
            AI 起草需在「设置 → 模型配置」配置 LLM Key（送 LLM 前正文脱敏）；实际发送经 SP-API 消息接口（待接入）
          </Typography.Text>
        </div>
      )}
    </FormDialog>
  );
}
