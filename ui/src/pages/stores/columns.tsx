// The store center's table columns.
import { Tag } from 'antd';
import type { ColumnsType } from 'antd/es/table';
import { Store as StoreIcon } from 'lucide-react';
import { SafePopconfirm } from '../../components/confirm';
import { LinkButton } from '../../components/LinkButton';
import { storeStatus } from '../../lib/stores';
import type { Store } from '../../services/api';

export const DELETE_NOTE = '软删除，数据可恢复；同时应清理其凭据与缓存。';

interface RowActions {
  onEdit: (store: Store) => void;
  // Answers once the store is gone, so the confirmation waits for it.
  onDelete: (store: Store) => Promise<void>;
}

export function storeColumns({ onEdit, onDelete }: RowActions): ColumnsType<Store> {
  return [
    {
      title: '店铺名',
      dataIndex: 'displayName',
      render: (name: string) => (
        <span className="inline-flex items-center gap-2">
          <StoreIcon size={14} />
          {name}
        </span>
      ),
    },
    {
      title: '站点 / 市场',
      key: 'marketplace',
      render: (_, store) => (
        <span>
          {store.countryCode} · {store.marketplaceName}{' '}
          <span className="text-xs" style={{ color: 'var(--text-secondary)' }}>
            ({store.region})
          </span>
        </span>
      ),
    },
    { title: '分组', dataIndex: 'groupName', render: (name: string | null) => (name ? <Tag>{name}</Tag> : '—') },
    {
      title: '授权状态',
      dataIndex: 'status',
      render: (status: string) => {
        const { centerTag } = storeStatus(status);
        return <Tag color={centerTag.tone}>{centerTag.text}</Tag>;
      },
    },
    { title: '上次同步', key: 'lastSync', render: () => '—' },
    {
      title: '操作',
      key: 'actions',
      render: (_, store) => (
        <span className="inline-flex gap-3">
          <LinkButton onClick={() => onEdit(store)}>编辑</LinkButton>
          <SafePopconfirm
            title="确认删除该店铺？"
            description={DELETE_NOTE}
            okText="删除"
            cancelText="取消"
            onConfirm={() => onDelete(store)}
          >
            <LinkButton danger>删除</LinkButton>
          </SafePopconfirm>
        </span>
      ),
    },
  ];
}
