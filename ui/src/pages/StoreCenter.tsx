import { App as KitApp, Button, Card, Select, Typography } from 'antd';
import { Copy, Pencil, Plus, ShieldCheck, Trash2, UserRound } from 'lucide-react';
import { useCallback, useMemo, useState } from 'react';
import { confirmDestructive } from '../components/confirm';
import { FigureTable } from '../components/FigureTable';
import { useRowContextMenu, type RowMenuItem } from '../components/RowContextMenu';
import { SearchBox } from '../components/SearchBox';
import { useDialogSlot } from '../components/useDialogSlot';
import { copyText } from '../lib/copy';
import { dispatchStoresChanged } from '../lib/events';
import { filterStores } from '../lib/stores';
import { useAction } from '../lib/useAction';
import { useReload } from '../lib/useReload';
import { ConnectWizard } from '../onboarding/ConnectWizard';
import { storeApi, type Marketplace, type Store, type StoreGroup } from '../services/api';
import { AuthorizationDialog } from './stores/AuthorizationDialog';
import { DELETE_NOTE, storeColumns } from './stores/columns';
import { EmptyStores } from './stores/EmptyStores';
import { GroupDialog } from './stores/GroupDialog';
import { useStoreEditor } from './stores/StoreEditDialog';

const loadGroupList = () => storeApi.listGroups({ quiet: true });
const loadMarketplaces = () => storeApi.listMarketplaces({ quiet: true });

export default function StoreCenter() {
  const { modal } = KitApp.useApp();
  const [groupFilter, setGroupFilter] = useState('all');
  const [search, setSearch] = useState('');
  const groupDialog = useDialogSlot();
  const authDialog = useDialogSlot();
  const [wizardOpen, setWizardOpen] = useState(false);

  const {
    data: stores,
    loading,
    reload: loadStores,
  } = useReload<Store[]>(
    [],
    useCallback(() => storeApi.list(groupFilter === 'all' ? undefined : groupFilter, { quiet: true }), [groupFilter]),
  );
  const { data: groups, reload: loadGroups } = useReload<StoreGroup[]>([], loadGroupList);
  const { data: marketplaces } = useReload<Marketplace[]>([], loadMarketplaces);

  const shown = useMemo(() => filterStores(stores, search), [stores, search]);
  const countries = useMemo(() => [...new Set(stores.map((store) => store.countryCode))], [stores]);
  const abnormal = stores.filter((store) => store.status !== 'active').length;
  const groupOptions = groups.map((group) => ({ value: group.id, label: group.name }));
  const editor = useStoreEditor(groupOptions, loadStores);

  const remove = useAction(
    async (store: Store) => {
      await storeApi.delete(store.id);
      loadStores();
      dispatchStoresChanged();
    },
    { success: '已删除店铺' },
  );

  const confirmDelete = (store: Store) => {
    confirmDestructive(modal, {
      title: `确认删除店铺「${store.displayName}」？`,
      content: DELETE_NOTE,
      okText: '删除',
      onOk: () => remove.run(store),
    });
  };

  const rowMenu = useRowContextMenu<Store>(
    useCallback(
      (): RowMenuItem[] => [
        { key: 'edit', label: '编辑店铺', icon: <Pencil size={14} /> },
        { key: 'copy-name', label: '复制店铺名', icon: <Copy size={14} /> },
        { key: 'copy-seller', label: '复制卖家名', icon: <UserRound size={14} /> },
        { type: 'divider' },
        { key: 'delete', label: '删除店铺', icon: <Trash2 size={14} />, danger: true },
      ],
      [],
    ),
    (key, store) => {
      if (key === 'edit') editor.open(store);
      else if (key === 'copy-name') void copyText(store.displayName, '店铺名');
      else if (key === 'copy-seller') void copyText(store.sellerName, '卖家名');
      else if (key === 'delete') confirmDelete(store);
    },
  );

  return (
    <div className="flex flex-col gap-4" data-testid="store-center-page">
      <div className="flex items-start justify-between gap-4">
        <div>
          <Typography.Title level={3} style={{ margin: 0 }}>
            店铺中心
          </Typography.Title>
          <div className="mt-1" style={{ color: 'var(--text-secondary)' }}>
            管理所有授权店铺 · 通过亚马逊官方 SP-API 安全接入 · 令牌本地加密存储
          </div>
        </div>
        <Button type="primary" icon={<Plus size={14} />} onClick={() => authDialog.show(null)}>
          添加店铺授权
        </Button>
      </div>

      <FigureTable<Store>
        figures={[
          { title: '已接入店铺', value: stores.length },
          {
            title: '覆盖站点',
            value: (
              <>
                {countries.length}{' '}
                <span className="text-xs font-normal" style={{ color: 'var(--text-secondary)' }}>
                  {countries.length > 0 ? countries.join('/') : '—'}
                </span>
              </>
            ),
          },
          { title: '店铺分组', value: groups.length },
          { title: '授权异常', value: abnormal, color: abnormal > 0 ? 'var(--warning-text)' : undefined },
        ]}
        toolbar={
          <>
            <SearchBox placeholder="搜索店铺名 / 卖家名" style={{ width: 240 }} onSearch={setSearch} />
            <Select
              style={{ minWidth: 140 }}
              value={groupFilter}
              onChange={setGroupFilter}
              options={[{ value: 'all', label: '全部分组' }, ...groupOptions]}
            />
            <Button onClick={() => groupDialog.show(null)}>新建分组</Button>
            <span className="ml-auto text-xs" style={{ color: 'var(--text-secondary)' }}>
              SP-API 配额按「店铺 × 应用」独立计 · 多店互不挤占
            </span>
          </>
        }
        testId="store-table"
        table={{
          rowKey: 'id',
          columns: storeColumns({ onEdit: editor.open, onDelete: remove.run }),
          dataSource: shown,
          loading,
          pagination: false,
          onRow: (store) => ({ onContextMenu: (event) => rowMenu.open(event, store) }),
          locale: {
            emptyText: (
              <EmptyStores
                onSeeded={() => {
                  loadStores();
                  loadGroups();
                  dispatchStoresChanged();
                }}
                onAddStore={() => authDialog.show(null)}
              />
            ),
          },
        }}
        menu={rowMenu.menu}
      />

      <Card size="small">
        <div className="flex items-start gap-2">
          <ShieldCheck size={16} color="var(--success)" className="mt-0.5 shrink-0" />
          <span>
            <span style={{ fontWeight: 500 }}>合规说明：</span>本工具仅聚合你<strong>官方授权店铺</strong>
            的数据（SP-API LWA OAuth），令牌经本地加密存储、不上云、不写入明文。<strong>不提供</strong>
            指纹伪装 / 防关联多账号登录等违规能力。
          </span>
        </div>
      </Card>

      {editor.dialog}
      {groupDialog.render((_, dialog) => (
        <GroupDialog {...dialog} onCreated={loadGroups} />
      ))}
      {authDialog.render((_, dialog) => (
        <AuthorizationDialog
          {...dialog}
          marketplaces={marketplaces}
          groupOptions={groupOptions}
          onAdded={() => {
            loadStores();
            dispatchStoresChanged();
          }}
          onWizard={() => {
            authDialog.close();
            setWizardOpen(true);
          }}
        />
      ))}

      <ConnectWizard open={wizardOpen} onClose={() => setWizardOpen(false)} onDone={loadStores} />
    </div>
  );
}
