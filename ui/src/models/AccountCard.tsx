import { Button, Card, Switch, Tag, Tooltip, Typography } from 'antd';
import { Pencil, PlugZap, Star, Trash2 } from 'lucide-react';
import { ActionTooltip } from '../components/ActionTooltip';
import { useAction } from '../lib/useAction';
import type { AiModel, ProviderAccount } from '../services/records/models';
import { endpointCaption, kindLabel, protocolTag } from './inputs';

export interface ModelActions {
  // Answers the test's report.
  test: (model: AiModel) => Promise<string>;
  setDefault: (model: AiModel) => void;
  toggle: (model: AiModel) => void;
  remove: (model: AiModel) => void;
}

function ModelLine({ model, actions }: { model: AiModel; actions: ModelActions }) {
  // Each line tests on its own, so several tests may run at once.
  const test = useAction(() => actions.test(model), {
    progress: `正在测试「${model.model}」…`,
    success: (report) => report,
  });
  return (
    <div className="flex items-center gap-2 py-1.5" data-testid="model-line">
      <Tag className="shrink-0">{kindLabel(model.kind)}</Tag>
      <div className="min-w-0 flex-1">
        <Typography.Text code ellipsis={{ tooltip: model.model }} style={{ maxWidth: '100%' }}>
          {model.model}
        </Typography.Text>
        {model.displayName ? (
          <Typography.Text type="secondary" className="ml-2" style={{ fontSize: 12 }}>
            {model.displayName}
          </Typography.Text>
        ) : null}
        {model.isDefault ? (
          <Tag color="gold" className="ml-2">
            默认
          </Tag>
        ) : null}
      </div>
      <Tooltip title="测试连通性">
        <Button
          size="small"
          type="text"
          aria-label="测试连通性"
          loading={test.busy}
          icon={<PlugZap size={14} />}
          onClick={() => void test.run()}
        />
      </Tooltip>
      <Tooltip title={model.isDefault ? '已是该类型默认' : '设为该类型默认'}>
        <Button
          size="small"
          type="text"
          aria-label="设为默认"
          disabled={model.isDefault}
          icon={
            <Star
              size={14}
              fill={model.isDefault ? 'var(--accent)' : 'none'}
              color={model.isDefault ? 'var(--accent)' : 'currentColor'}
            />
          }
          onClick={() => actions.setDefault(model)}
        />
      </Tooltip>
      <Tooltip title={model.enabled ? '已启用' : '已停用'}>
        <Switch size="small" aria-label="启用" checked={model.enabled} onChange={() => actions.toggle(model)} />
      </Tooltip>
      <Button size="small" type="text" danger aria-label="删除模型" icon={<Trash2 size={14} />} onClick={() => actions.remove(model)} />
    </div>
  );
}

export function AccountCard({
  account,
  models,
  onModels,
  onEdit,
  onDelete,
  actions,
}: {
  account: ProviderAccount;
  models: AiModel[];
  onModels: () => void;
  onEdit: () => void;
  onDelete: () => void;
  actions: ModelActions;
}) {
  return (
    <Card
      size="small"
      data-testid="provider-card"
      title={
        <span className="inline-flex items-center gap-2">
          <span>{account.name}</span>
          <Tag>{protocolTag(account.protocol)}</Tag>
          {account.hasKey ? <Tag color="success">已配 Key</Tag> : <Tag>未配 Key</Tag>}
        </span>
      }
      extra={
        <span className="inline-flex items-center gap-1">
          <Button size="small" type="text" onClick={onModels}>
            模型
          </Button>
          <ActionTooltip title="编辑账号">
            <Button size="small" type="text" aria-label="编辑账号" icon={<Pencil size={14} />} onClick={onEdit} />
          </ActionTooltip>
          <ActionTooltip title="删除账号">
            <Button size="small" type="text" danger aria-label="删除账号" icon={<Trash2 size={14} />} onClick={onDelete} />
          </ActionTooltip>
        </span>
      }
    >
      <Typography.Text type="secondary" style={{ fontSize: 12 }}>
        {endpointCaption(account)}
      </Typography.Text>
      {models.length === 0 ? (
        <div className="mt-2" style={{ fontSize: 12, color: 'var(--text-muted)' }}>
          该服务商下还没有模型，点右上「模型」添加
        </div>
      ) : (
        <div className="mt-1">
          {models.map((model) => (
            <ModelLine key={model.id} model={model} actions={actions} />
          ))}
        </div>
      )}
    </Card>
  );
}
