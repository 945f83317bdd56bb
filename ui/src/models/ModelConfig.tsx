// Model configuration of the settings page: provider accounts and their models.
import { App as KitApp, Button, Empty, Spin, Typography } from 'antd';
import { Trash2 } from 'lucide-react';
import { useCallback, useEffect } from 'react';
import { ActionTooltip } from '../components/ActionTooltip';
import { confirmDestructive } from '../components/confirm';
import { useDialogSlot } from '../components/useDialogSlot';
import { toast } from '../lib/toast';
import { useAction } from '../lib/useAction';
import { modelApi } from '../services/api';
import type { AiModel, ProviderAccount } from '../services/records/models';
import { useProviderStore } from '../stores/providerStore';
import { AccountCard, type ModelActions } from './AccountCard';
import { AccountEditor } from './AccountEditor';
import { kindLabel, modelsOf } from './inputs';
import { ModelDialog } from './ModelDialog';
import { ProfileImport } from './ProfileImport';

export default function ModelConfig() {
  const { modal } = KitApp.useApp();
  const accounts = useProviderStore((s) => s.accounts);
  const models = useProviderStore((s) => s.models);
  const loading = useProviderStore((s) => s.loading);
  const refresh = useProviderStore((s) => s.refresh);
  // The account to edit, or null for a new one.
  const editor = useDialogSlot<ProviderAccount | null>();
  const modelDialog = useDialogSlot<ProviderAccount>();
  const profileImport = useDialogSlot<null>();

  const reload = useCallback(() => {
    // One toast when both lists fail to load.
    refresh({ quiet: true }).catch(toast.failure);
  }, [refresh]);

  useEffect(() => reload(), [reload]);

  const deleteAccount = useAction(
    async (account: ProviderAccount) => {
      await modelApi.deleteAccount(account.id);
      reload();
    },
    { success: '已删除' },
  );
  // The list is read again whether or not the change went through.
  const setDefault = useAction((model: AiModel) => modelApi.setDefaultModel(model.id).finally(reload), {
    success: (_, model) => `已设为「${kindLabel(model.kind)}」默认模型`,
  });
  const toggle = useAction((model: AiModel) => modelApi.setModelEnabled(model.id, !model.enabled).finally(reload));
  const removeModel = useAction((model: AiModel) => modelApi.deleteModel(model.id).finally(reload));

  const confirmDeleteAccount = (account: ProviderAccount) => {
    confirmDestructive(modal, {
      icon: <Trash2 size={20} color="var(--danger)" className="mr-2 shrink-0" />,
      title: `删除服务商「${account.name}」？`,
      content: '将同时删除该账号下的全部模型，且清除其加密 Key，操作不可撤销。',
      okText: '删除',
      onOk: () => deleteAccount.run(account),
    });
  };

  const actions: ModelActions = {
    test: (model: AiModel) => modelApi.testConnection(model.id),
    setDefault: (model: AiModel) => void setDefault.run(model),
    toggle: (model: AiModel) => void toggle.run(model),
    remove: (model: AiModel) => {
      confirmDestructive(modal, {
        title: `删除模型「${model.model}」？`,
        okText: '删除',
        onOk: () => removeModel.run(model),
      });
    },
  };

  const afterChange = (close: () => void) => () => {
    close();
    reload();
  };

  return (
    <div data-testid="model-config">
      <div className="mb-3 flex items-center justify-between gap-2">
        <Typography.Text type="secondary" style={{ fontSize: 12 }}>
          自带 Key，本地直连、软件不中转；Key 本地加密存储，绝不回显明文
        </Typography.Text>
        <span className="inline-flex shrink-0 gap-2">
          <ActionTooltip title="粘贴其它软件导出的 ai.profile 配置一键导入">
            <Button size="small" onClick={() => profileImport.show(null)}>
              粘贴导入
            </Button>
          </ActionTooltip>
          <Button size="small" type="primary" onClick={() => editor.show(null)}>
            添加服务商
          </Button>
        </span>
      </div>
      <Spin spinning={loading}>
        {accounts.length === 0 ? (
          <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="还没有配置服务商，点右上「添加服务商」开始" />
        ) : (
          <div className="flex flex-col gap-3">
            {accounts.map((account) => (
              <AccountCard
                key={account.id}
                account={account}
                models={modelsOf(models, account.id)}
                onModels={() => modelDialog.show(account)}
                onEdit={() => editor.show(account)}
                onDelete={() => confirmDeleteAccount(account)}
                actions={actions}
              />
            ))}
          </div>
        )}
      </Spin>
      {editor.render((account, dialog) => (
        <AccountEditor account={account} {...dialog} onSaved={afterChange(editor.close)} />
      ))}
      {modelDialog.render((account, dialog) => (
        <ModelDialog account={account} {...dialog} onSaved={afterChange(modelDialog.close)} />
      ))}
      {profileImport.render((_, dialog) => (
        <ProfileImport {...dialog} onImported={afterChange(profileImport.close)} onAccountSaved={reload} />
      ))}
    </div>
  );
}
