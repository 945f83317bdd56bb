import { Button, Input, Select } from 'antd';
import { Lock } from 'lucide-react';
import { useMemo, useState, type ReactNode } from 'react';
import { ExternalLink } from '../components/ExternalLink';
import { FormDialog } from '../components/FormDialog';
import type { SlotDialogProps } from '../components/useDialogSlot';
import { toast } from '../lib/toast';
import { useAction } from '../lib/useAction';
import { modelApi } from '../services/api';
import type { ProviderAccount, ProviderAccountInput, ProviderConfigTest, ProviderProtocol } from '../services/records/models';
import {
  applyPreset,
  buildAccountInput,
  buildConfigTest,
  editorStateFor,
  keyPlaceholder,
  newEditorState,
  PROTOCOL_OPTIONS,
  type EditorState,
} from './inputs';
import { ANTHROPIC_DEFAULT_BASE, EXAMPLE_BASE_URL, findPreset, PRESET_GROUPS, PRESETS } from './presets';

export function Field({ label, extra, children }: { label: string; extra?: ReactNode; children: ReactNode }) {
  return (
    <div className="mb-3">
      <div className="mb-1 flex items-center justify-between" style={{ fontSize: 12, color: 'var(--text-secondary)' }}>
        <span>{label}</span>
        {extra}
      </div>
      {children}
    </div>
  );
}

const PRESET_OPTIONS = PRESET_GROUPS.map((group) => ({
  label: group.label,
  title: group.label,
  options: PRESETS.filter((preset) => preset.group === group.key).map((preset) => ({ value: preset.key, label: preset.label })),
}));

// Drawn by a dialog slot, so closing discards everything typed (the key above all).
export function AccountEditor({
  account,
  open,
  onClose,
  afterClose,
  onSaved,
}: SlotDialogProps & {
  account: ProviderAccount | null;
  onSaved: () => void;
}) {
  const [state, setState] = useState<EditorState>(() => (account ? editorStateFor(account) : newEditorState()));
  const preset = useMemo(() => findPreset(state.presetKey), [state.presetKey]);
  const editing = account !== null;
  const patch = (change: Partial<EditorState>) => setState((current) => ({ ...current, ...change }));

  const saveAccount = useAction(
    async (input: ProviderAccountInput) => {
      await modelApi.saveAccount(input);
      onSaved();
    },
    { success: editing ? '账号已更新' : '账号已添加' },
  );
  const testConfig = useAction((input: ProviderConfigTest) => modelApi.testConfig(input), {
    progress: '正在测试连接…',
    success: (report) => report,
  });

  const save = () => {
    const input = buildAccountInput(state, account?.id);
    if (!input) {
      toast.warning('请填写账号名称');
      return;
    }
    return saveAccount.run(input);
  };

  const test = () => {
    const input = buildConfigTest(state);
    if (!input) {
      toast.warning('请先填写 API Key 再测试（编辑时如留空保留原 Key，请在保存后于模型行测试）');
      return;
    }
    void testConfig.run(input);
  };

  return (
    <FormDialog
      open={open}
      title={editing ? '编辑服务商' : '添加服务商'}
      mask={{ closable: false }}
      destroyOnHidden
      onCancel={onClose}
      afterClose={afterClose}
      okText="保存"
      cancelText="取消"
      confirmLoading={saveAccount.busy}
      onSubmit={save}
      footer={(_, { OkBtn, CancelBtn }) => (
        <div className="flex items-center justify-between">
          <Button loading={testConfig.busy} onClick={test}>
            测试连接
          </Button>
          <span className="inline-flex gap-2">
            <CancelBtn />
            <OkBtn />
          </span>
        </div>
      )}
    >
      <div data-testid="account-editor">
        <Field label="预设服务商">
          <Select
            id="model-preset"
            className="w-full"
            showSearch={{ optionFilterProp: 'label' }}
            value={state.presetKey}
            options={PRESET_OPTIONS}
            onChange={(key: string) => setState((current) => applyPreset(current, key))}
          />
        </Field>
        <Field label="账号名称">
          <Input id="model-account-name" value={state.name} placeholder="如：DeepSeek 官方" onChange={(e) => patch({ name: e.target.value })} />
        </Field>
        <Field label="协议">
          <Select
            id="model-protocol"
            className="w-full"
            value={state.protocol}
            options={PROTOCOL_OPTIONS}
            onChange={(protocol: ProviderProtocol) => patch({ protocol })}
          />
        </Field>
        <Field label="接口地址（Base URL）">
          <Input
            id="model-endpoint"
            value={state.endpoint}
            placeholder={
              state.protocol === 'anthropic' ? `留空 = 使用 Anthropic 官方地址 ${ANTHROPIC_DEFAULT_BASE}` : `如：${EXAMPLE_BASE_URL}`
            }
            onChange={(e) => patch({ endpoint: e.target.value })}
          />
        </Field>
        <Field label="API Key" extra={preset?.keyPage ? <ExternalLink href={preset.keyPage}>获取 Key</ExternalLink> : null}>
          <Input.Password
            id="model-api-key"
            autoComplete="off"
            value={state.apiKey}
            placeholder={keyPlaceholder(state.protocol, editing)}
            onChange={(e) => patch({ apiKey: e.target.value })}
          />
          <div className="mt-1 inline-flex items-center gap-1" style={{ fontSize: 12, color: 'var(--text-secondary)' }}>
            <Lock size={12} /> Key 经本地加密存储，不上云、不写入明文
          </div>
        </Field>
      </div>
    </FormDialog>
  );
}
