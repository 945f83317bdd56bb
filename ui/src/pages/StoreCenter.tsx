import { Alert, App as KitApp, Button, Card, Empty, Form, Input, Modal, Popconfirm, Select, Table, Tag, Typography } from 'antd';
import type { ColumnsType } from 'antd/es/table';
import { Copy, Pencil, Plus, ShieldCheck, Store as StoreIcon, Trash2, UserRound } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { ExternalLink } from '../components/ExternalLink';
import { useRowContextMenu, type RowMenuItem } from '../components/RowContextMenu';
import { SearchBox } from '../components/SearchBox';
import { StatCard } from '../components/StatCard';
import { copyText } from '../lib/copy';
import { dispatchStoresChanged } from '../lib/events';
import { filterStores, STATUS_OPTIONS, storeStatus } from '../lib/stores';
import { toast } from '../lib/toast';
import { useReload } from '../lib/useReload';
import { ConnectWizard } from '../onboarding/ConnectWizard';
import { buildAuthInput, buildStoreUpdate, storeEditValues, type AuthFormValues, type StoreEditValues } from '../onboarding/inputs';
import {
  DOC_CREATE_APP_URL,
  DOC_SELF_AUTH_URL,
  EXAMPLE_STORE_NAME,
  PLACEHOLDER_CLIENT_ID,
  PLACEHOLDER_CLIENT_SECRET,
  PLACEHOLDER_REFRESH_TOKEN,
  SELLER_CENTRAL_URL,
} from '../onboarding/links';
import { MarketplaceFields } from '../onboarding/MarketplaceFields';
import { demoApi, storeApi, type Marketplace, type Store, type StoreGroup } from '../services/api';

const DELETE_NOTE = '软删除，数据可恢复；同时应清理其凭据与缓存。';

export default function StoreCenter() {
  const { modal } = KitApp.useApp();
  const [groups, setGroups] = useState<StoreGroup[]>([]);
  const [marketplaces, setMarketplaces] = useState<Marketplace[]>([]);
  const [groupFilter, setGroupFilter] = useState('all');
  const [search, setSearch] = useState('');
  const [seeding, setSeeding] = useState(false);
  const [editing, setEditing] = useState<Store | null>(null);
  const [editSaving, setEditSaving] = useState(false);
  const [groupOpen, setGroupOpen] = useState(false);
  const [authOpen, setAuthOpen] = useState(false);
  const [authSaving, setAuthSaving] = useState(false);
  const [wizardOpen, setWizardOpen] = useState(false);
  const [editForm] = Form.useForm<StoreEditValues>();
  const [groupForm] = Form.useForm<{ name: string }>();
  const [authForm] = Form.useForm<AuthFormValues>();

  const {
    data: stores,
    loading,
    reload: loadStores,
  } = useReload<Store[]>(
    [],
    useCallback(() => storeApi.list(groupFilter === 'all' ? undefined : groupFilter), [groupFilter]),
  );

  const loadGroups = useCallback(() => {
    storeApi.listGroups().then(setGroups).catch(toast.failure);
  }, []);

  useEffect(() => {
    loadGroups();
    storeApi.listMarketplaces().then(setMarketplaces).catch(toast.failure);
  }, [loadGroups]);

  const shown = useMemo(() => filterStores(stores, search), [stores, search]);
  const countries = useMemo(() => [...new Set(stores.map((store) => store.countryCode))], [stores]);
  const abnormal = stores.filter((store) => store.status !== 'active').length;
  const groupOptions = groups.map((group) => ({ value: group.id, label: group.name }));

  const remove = async (store: Store) => {
    try {
      await storeApi.delete(store.id);
      toast.success('已删除店铺');
      loadStores();
      dispatchStoresChanged();
    } catch (error) {
      toast.failure(error);
    }
  };

  const openEdit = (store: Store) => {
    setEditing(store);
    editForm.setFieldsValue(storeEditValues(store));
  };

  const saveEdit = async () => {
    if (!editing) return;
    let values: StoreEditValues;
    try {
      values = await editForm.validateFields();
    } catch {
      return;
    }
    setEditSaving(true);
    try {
      await storeApi.update(editing.id, buildStoreUpdate(values, editing.sortOrder));
      toast.success('已保存店铺');
      setEditing(null);
      loadStores();
    } catch (error) {
      toast.failure(error);
    } finally {
      setEditSaving(false);
    }
  };

  const saveGroup = async () => {
    let values: { name: string };
    try {
      values = await groupForm.validateFields();
    } catch {
      return;
    }
    try {
      await storeApi.createGroup({ name: values.name });
      toast.success('已新建分组');
      setGroupOpen(false);
      groupForm.resetFields();
      loadGroups();
    } catch (error) {
      toast.failure(error);
    }
  };

  const saveAuth = async () => {
    let values: AuthFormValues;
    try {
      values = await authForm.validateFields();
    } catch {
      return;
    }
    setAuthSaving(true);
    try {
      await storeApi.addAuthorization(buildAuthInput(values, true));
      toast.success('已添加授权店铺');
      setAuthOpen(false);
      authForm.resetFields();
      loadStores();
      dispatchStoresChanged();
    } catch (error) {
      toast.failure(error);
    } finally {
      setAuthSaving(false);
    }
  };

  const seed = async () => {
    setSeeding(true);
    try {
      const summary = await demoApi.seed();
      toast.success(`已载入演示数据：${summary.stores} 店铺 · ${summary.products} 商品`);
      loadStores();
      loadGroups();
      dispatchStoresChanged();
    } catch (error) {
      toast.failure(error);
    } finally {
      setSeeding(false);
    }
  };

  const confirmDelete = (store: Store) => {
    modal.confirm({
      title: `确认删除店铺「${store.displayName}」？`,
      content: DELETE_NOTE,
      okText: '删除',
      okButtonProps: { danger: true },
      cancelText: '取消',
      onOk: () => remove(store),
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
      if (key === 'edit') openEdit(store);
      else if (key === 'copy-name') void copyText(store.displayName, '店铺名');
      else if (key === 'copy-seller') void copyText(store.sellerName, '卖家名');
      else if (key === 'delete') confirmDelete(store);
    },
  );

  const columns: ColumnsType<Store> = [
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
          <Typography.Link onClick={() => openEdit(store)}>编辑</Typography.Link>
          <Popconfirm
            title="确认删除该店铺？"
            description={DELETE_NOTE}
            okText="删除"
            cancelText="取消"
            onConfirm={() => remove(store)}
          >
            <Typography.Link type="danger">删除</Typography.Link>
          </Popconfirm>
        </span>
      ),
    },
  ];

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
        <Button type="primary" icon={<Plus size={14} />} onClick={() => setAuthOpen(true)}>
          添加店铺授权
        </Button>
      </div>

      <div className="grid grid-cols-4 gap-4">
        <StatCard title="已接入店铺">{stores.length}</StatCard>
        <StatCard title="覆盖站点">
          {countries.length}{' '}
          <span className="text-xs font-normal" style={{ color: 'var(--text-secondary)' }}>
            {countries.length > 0 ? countries.join('/') : '—'}
          </span>
        </StatCard>
        <StatCard title="店铺分组">{groups.length}</StatCard>
        <StatCard title="授权异常" color={abnormal > 0 ? 'var(--warning)' : undefined}>
          {abnormal}
        </StatCard>
      </div>

      <Card size="small">
        <div className="mb-3 flex flex-wrap items-center gap-2">
          <SearchBox placeholder="搜索店铺名 / 卖家名" style={{ width: 240 }} onSearch={setSearch} />
          <Select
            style={{ minWidth: 140 }}
            value={groupFilter}
            onChange={setGroupFilter}
            options={[{ value: 'all', label: '全部分组' }, ...groupOptions]}
          />
          <Button onClick={() => setGroupOpen(true)}>新建分组</Button>
          <span className="ml-auto text-xs" style={{ color: 'var(--text-secondary)' }}>
            SP-API 配额按「店铺 × 应用」独立计 · 多店互不挤占
          </span>
        </div>
        <Table<Store>
          data-testid="store-table"
          rowKey="id"
          columns={columns}
          dataSource={shown}
          loading={loading}
          pagination={false}
          onRow={(store) => ({ onContextMenu: (event) => rowMenu.open(event, store) })}
          locale={{
            emptyText: (
              <Empty
                image={Empty.PRESENTED_IMAGE_SIMPLE}
                description={
                  <span>
                    暂无授权店铺。接入真实店铺需亚马逊 SP-API 凭据；
                    <br />
                    想先体验？一键载入演示数据（3 店铺 + 商品 / 利润 / 库存 / 客服样例）
                  </span>
                }
              >
                <div className="flex justify-center gap-2">
                  <Button type="primary" loading={seeding} onClick={() => void seed()}>
                    载入演示数据
                  </Button>
                  <Button onClick={() => setAuthOpen(true)}>添加真实店铺</Button>
                </div>
              </Empty>
            ),
          }}
        />
        {rowMenu.menu}
      </Card>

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

      <Modal
        title="编辑店铺"
        open={editing !== null}
        okText="保存"
        cancelText="取消"
        confirmLoading={editSaving}
        onOk={() => void saveEdit()}
        onCancel={() => setEditing(null)}
        forceRender
      >
        <Form form={editForm} layout="vertical">
          <Form.Item name="sellerId" hidden>
            <Input />
          </Form.Item>
          <Form.Item name="marketplaceId" hidden>
            <Input />
          </Form.Item>
          <Form.Item name="displayName" label="店铺名" rules={[{ required: true, message: '请输入店铺名' }]}>
            <Input placeholder={EXAMPLE_STORE_NAME} />
          </Form.Item>
          <Form.Item name="groupId" label="分组">
            <Select allowClear placeholder="不分组" options={groupOptions} />
          </Form.Item>
          <Form.Item name="currency" label="记账币种" rules={[{ required: true }]}>
            <Input placeholder="USD / EUR / JPY" />
          </Form.Item>
          <Form.Item name="status" label="授权状态">
            <Select options={STATUS_OPTIONS} />
          </Form.Item>
        </Form>
      </Modal>

      <Modal
        title="新建分组"
        open={groupOpen}
        okText="创建"
        cancelText="取消"
        onOk={() => void saveGroup()}
        onCancel={() => setGroupOpen(false)}
        forceRender
      >
        <Form form={groupForm} layout="vertical">
          <Form.Item name="name" label="分组名" rules={[{ required: true, message: '请输入分组名' }]}>
            <Input placeholder="如 北美一组 / 代运营·客户A" />
          </Form.Item>
        </Form>
      </Modal>

      <Modal
        title="添加店铺授权"
        open={authOpen}
        width={560}
        okText="授权并保存"
        cancelText="取消"
        confirmLoading={authSaving}
        mask={{ closable: false }}
        onOk={() => void saveAuth()}
        onCancel={() => setAuthOpen(false)}
        forceRender
      >
        <Alert
          type="info"
          showIcon
          className="mb-3"
          title="不清楚这些凭据从哪来？先到亚马逊卖家中心开发者后台申请"
          description={
            <div>
              <div>
                在卖家中心<Typography.Text code>Apps &amp; Services → Develop Apps</Typography.Text> 创建 SP-API 应用，可得{' '}
                <Typography.Text code>client_id</Typography.Text> /<Typography.Text code>client_secret</Typography.Text>
                ；对自己店铺「自授权」可得<Typography.Text code>refresh token</Typography.Text>。
              </div>
              <div className="mt-1 flex flex-wrap gap-3">
                <ExternalLink href={SELLER_CENTRAL_URL}>前往卖家中心</ExternalLink>
                <ExternalLink href={DOC_CREATE_APP_URL}>注册开发者与创建应用</ExternalLink>
                <ExternalLink href={DOC_SELF_AUTH_URL}>自授权获取 refresh token</ExternalLink>
                <Typography.Link
                  onClick={() => {
                    setAuthOpen(false);
                    setWizardOpen(true);
                  }}
                >
                  图文接入向导（4 步详解）
                </Typography.Link>
              </div>
            </div>
          }
        />
        <Typography.Paragraph type="secondary">
          client_secret 与 refresh token 经本地 AES-256 加密存储，不上云、不写明文。
        </Typography.Paragraph>
        <Form form={authForm} layout="vertical">
          <Form.Item name="displayName" label="店铺名" rules={[{ required: true, message: '请输入店铺名' }]}>
            <Input placeholder={EXAMPLE_STORE_NAME} />
          </Form.Item>
          <MarketplaceFields form={authForm} marketplaces={marketplaces} />
          <Form.Item name="groupId" label="分组">
            <Select allowClear placeholder="不分组" options={groupOptions} />
          </Form.Item>
          <Form.Item name="lwaClientId" label="LWA Client ID" rules={[{ required: true, message: '请输入 LWA client_id' }]}>
            <Input autoComplete="off" placeholder={PLACEHOLDER_CLIENT_ID} />
          </Form.Item>
          <Form.Item
            name="lwaClientSecret"
            label="LWA Client Secret"
            rules={[{ required: true, message: '请输入 LWA client_secret' }]}
          >
            <Input.Password autoComplete="new-password" placeholder={PLACEHOLDER_CLIENT_SECRET} />
          </Form.Item>
          <Form.Item
            name="refreshToken"
            label="Refresh Token"
            rules={[{ required: true, message: '请输入授权 refresh token' }]}
          >
            <Input.Password autoComplete="new-password" placeholder={PLACEHOLDER_REFRESH_TOKEN} />
          </Form.Item>
        </Form>
      </Modal>

      <ConnectWizard open={wizardOpen} onClose={() => setWizardOpen(false)} onDone={loadStores} />
    </div>
  );
}
