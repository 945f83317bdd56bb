import { AutoComplete, Input, Select } from 'antd';
import { useState } from 'react';
import { FormDialog } from '../components/FormDialog';
import type { SlotDialogProps } from '../components/useDialogSlot';
import { toast } from '../lib/toast';
import { useAction } from '../lib/useAction';
import { modelApi } from '../services/api';
import type { AiModelInput, ProviderAccount } from '../services/records/models';
import { Field } from './AccountEditor';
import { buildModelInput, MODEL_KINDS, suggestedModels } from './inputs';

// Drawn by a dialog slot, so closing discards what was typed.
export function ModelDialog({
  account,
  open,
  onClose,
  afterClose,
  onSaved,
}: SlotDialogProps & {
  account: ProviderAccount;
  onSaved: () => void;
}) {
  const [kind, setKind] = useState('chat');
  const [model, setModel] = useState('');
  const [displayName, setDisplayName] = useState('');
  // Every suggestion stays offered whatever is typed.
  const suggestions = suggestedModels(account).map((id) => ({ value: id, label: id }));

  const saveModel = useAction(
    async (input: AiModelInput) => {
      await modelApi.saveModel(input);
      onSaved();
    },
    { success: '模型已添加' },
  );

  const save = () => {
    const input = buildModelInput(account.id, kind, model, displayName);
    if (!input) {
      toast.warning('请填写模型 id');
      return;
    }
    return saveModel.run(input);
  };

  return (
    <FormDialog
      open={open}
      title="添加模型"
      okText="保存"
      cancelText="取消"
      confirmLoading={saveModel.busy}
      mask={{ closable: false }}
      destroyOnHidden
      onSubmit={save}
      onCancel={onClose}
      afterClose={afterClose}
    >
      <div data-testid="model-dialog">
        <Field label="能力类型">
          <Select id="model-kind" className="w-full" value={kind} options={MODEL_KINDS} onChange={(value: string) => setKind(value)} />
        </Field>
        <Field label="模型 id（可手填自定义）">
          <AutoComplete
            id="model-id"
            className="w-full"
            allowClear
            value={model}
            options={suggestions}
            placeholder="选择或输入模型 id"
            onChange={(value: string | undefined) => setModel(value ?? '')}
          />
        </Field>
        <Field label="展示名（可选）">
          <Input id="model-display-name" value={displayName} placeholder="便于识别的别名" onChange={(e) => setDisplayName(e.target.value)} />
        </Field>
      </div>
    </FormDialog>
  );
}
