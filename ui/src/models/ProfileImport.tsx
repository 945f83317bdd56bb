import { Alert, Button, Input, Typography } from 'antd';
import { useMemo, useState } from 'react';
import { FormDialog } from '../components/FormDialog';
import type { SlotDialogProps } from '../components/useDialogSlot';
import { toast } from '../lib/toast';
import { useAction } from '../lib/useAction';
import { modelApi } from '../services/api';
import { importInputs } from './inputs';
import { parseProfile, PROFILE_PLACEHOLDER, type AiProfile } from './profile';

const mono = { fontFamily: 'ui-monospace, SFMono-Regular, Menlo, Consolas, monospace' };

function Recognised({ profile }: { profile: AiProfile }) {
  return (
    <Alert
      type="success"
      showIcon
      title={`已识别：${profile.name}`}
      description={
        <div style={{ fontSize: 12 }}>
          <div>
            provider：{profile.provider} → <span style={mono}>{profile.protocol}</span>
          </div>
          <div>
            model：<span style={mono}>{profile.model}</span>（将建为 chat 模型）
          </div>
          {profile.baseUrl.trim() !== '' ? (
            <div>
              endpoint：<span style={mono}>{profile.baseUrl}</span>
            </div>
          ) : null}
        </div>
      }
    />
  );
}

// Drawn by a dialog slot, so closing discards the pasted text (it holds a key).
export function ProfileImport({
  open,
  onClose,
  afterClose,
  onImported,
  onAccountSaved,
}: SlotDialogProps & {
  onImported: () => void;
  onAccountSaved: () => void;
}) {
  const [text, setText] = useState('');
  const parsed = useMemo(() => (text.trim() === '' ? undefined : parseProfile(text)), [text]);
  const profile = parsed?.ok ? parsed.profile : undefined;

  const readClipboard = async () => {
    let clip: string;
    try {
      clip = await navigator.clipboard.readText();
    } catch {
      toast.info('无法读取剪贴板，请手动粘贴到下方框内');
      return;
    }
    if (clip.trim() === '') toast.info('剪贴板为空，请手动粘贴');
    else setText(clip);
  };

  const importProfile = useAction(
    async (chosen: AiProfile) => {
      const { account, model } = importInputs(chosen);
      const accountId = await modelApi.saveAccount(account);
      if (model) {
        // The account stays when only its model failed: show it.
        await modelApi.saveModel({ accountId, kind: 'chat', model }).catch((error: unknown) => {
          onAccountSaved();
          throw error;
        });
      }
      setText('');
      onImported();
      return account.name;
    },
    { success: (name) => `已导入「${name}」` },
  );

  return (
    <FormDialog
      open={open}
      width={560}
      title="粘贴导入 AI 配置"
      okText="导入"
      cancelText="取消"
      okButtonProps={{ disabled: !profile }}
      confirmLoading={importProfile.busy}
      mask={{ closable: false }}
      destroyOnHidden
      onSubmit={() => (profile ? importProfile.run(profile) : undefined)}
      onCancel={onClose}
      afterClose={afterClose}
    >
      <div data-testid="profile-import">
        <div className="mb-2 flex items-center justify-between gap-2">
          <Typography.Text type="secondary" style={{ fontSize: 12 }}>
            粘贴其它软件导出的 ai.profile JSON，将自动创建服务商账号和 chat 模型
          </Typography.Text>
          <Button size="small" type="text" onClick={() => void readClipboard()}>
            读剪贴板
          </Button>
        </div>
        <Input.TextArea
          id="model-profile-text"
          rows={8}
          value={text}
          placeholder={PROFILE_PLACEHOLDER}
          style={{ ...mono, fontSize: 12 }}
          onChange={(e) => setText(e.target.value)}
        />
        {parsed ? (
          <div className="mt-3">{parsed.ok ? <Recognised profile={parsed.profile} /> : <Alert type="error" showIcon title={parsed.error} />}</div>
        ) : null}
      </div>
    </FormDialog>
  );
}
