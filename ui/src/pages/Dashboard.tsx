import { Button, Card, Empty, Table, Tag, Tooltip, Typography } from 'antd';
import type { ColumnsType } from 'antd/es/table';
import { Activity, Bell, RefreshCw } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import {
  DEFAULT_CURRENCY,
  figureSize,
  money,
  moneyTotals,
  scopeCurrency,
  storeCurrency,
  sumByCurrency,
} from '../lib/currency';
import { onStoresChanged } from '../lib/events';
import { freshnessView, type FreshnessTone } from '../lib/freshness';
import { rate } from '../lib/format';
import { storeStatus } from '../lib/stores';
import { toast } from '../lib/toast';
import { useReload } from '../lib/useReload';
import { tableLocale } from '../lib/useTablePage';
import {
  dashboardApi,
  storeApi,
  type DashboardSummary,
  type Store,
  type StoreOverviewRow,
  type SyncFreshness,
} from '../services/api';

const JOBS = [
  { jobType: 'finances', label: '财务' },
  { jobType: 'orders', label: '订单' },
  { jobType: 'ads', label: '广告' },
] as const;

const TONE_COLORS: Record<FreshnessTone, string> = {
  success: 'var(--success-text)',
  accent: 'var(--accent-text)',
  danger: 'var(--danger-text)',
  warning: 'var(--warning-text)',
  muted: 'var(--text-muted)',
};

function FreshnessChip({ label, fresh }: { label: string; fresh: SyncFreshness | undefined }) {
  const view = freshnessView(fresh);
  const chip = (
    <span
      data-testid="freshness-chip"
      className="inline-flex items-center gap-1.5 rounded-md px-2 py-1 text-xs"
      style={{ background: 'var(--bg-tertiary)', color: TONE_COLORS[view.tone] }}
    >
      <span style={{ color: 'var(--text-secondary)' }}>{label}:</span>
      <span>{view.text}</span>
      {view.window && <span style={{ color: 'var(--text-secondary)' }}>· {view.window}</span>}
      <Tag color={view.usable ? 'success' : 'default'} style={{ marginInlineEnd: 0 }}>
        {view.usable ? '可用于决策' : '勿用于决策'}
      </Tag>
    </span>
  );
  return view.tooltip ? <Tooltip title={view.tooltip}>{chip}</Tooltip> : chip;
}

function MetricCard({ title, value, pending }: { title: string; value: string; pending: boolean }) {
  return (
    <Card size="small">
      <div style={{ color: 'var(--text-secondary)' }}>{title}</div>
      <div className="mt-2 flex items-baseline gap-2">
        <span data-testid="metric-value" style={{ fontSize: figureSize(value, 24), fontWeight: 600 }}>
          {value}
        </span>
        {pending && (
          <span className="text-xs" style={{ color: 'var(--warning-text)' }}>
            待同步
          </span>
        )}
      </div>
    </Card>
  );
}

const SIGNED = { style: 'signed' } as const;

const columns = (currencyOf: (storeId: string) => string): ColumnsType<StoreOverviewRow> => [
  {
    title: '店铺 / 站点',
    key: 'store',
    render: (_, row) => (
      <div>
        <div style={{ fontWeight: 500 }}>{row.displayName}</div>
        <div className="text-xs" style={{ color: 'var(--text-secondary)' }}>
          {row.countryCode} · {row.marketplaceName}
        </div>
      </div>
    ),
  },
  { title: '分组', dataIndex: 'groupName', render: (name: string | null) => (name ? <Tag>{name}</Tag> : '—') },
  {
    title: '今日销售',
    dataIndex: 'settlementTotal',
    render: (value: number, row) => money(value, currencyOf(row.storeId), SIGNED),
  },
  {
    title: '净利润',
    dataIndex: 'netProfit',
    render: (value: number, row) => (
      <span style={{ color: value < 0 ? 'var(--danger-text)' : 'var(--success-text)' }}>
        {money(value, currencyOf(row.storeId), SIGNED)}
      </span>
    ),
  },
  { title: 'ACOS', dataIndex: 'acos', render: (value: number) => rate(value) },
  {
    title: '健康',
    key: 'health',
    render: (_, row) => {
      const { health } = storeStatus(row.status);
      return <span style={{ color: health.color }}>{health.text}</span>;
    },
  },
  {
    title: '状态',
    key: 'status',
    render: (_, row) => {
      const { dashboardTag } = storeStatus(row.status);
      return <Tag color={dashboardTag.tone}>{dashboardTag.text}</Tag>;
    },
  },
];

interface DashboardData {
  summary: DashboardSummary | undefined;
  rows: StoreOverviewRow[];
  stores: Store[];
}

const NO_DATA: DashboardData = { summary: undefined, rows: [], stores: [] };

function loadDashboard(): Promise<DashboardData> {
  const quiet = { quiet: true };
  return Promise.all([dashboardApi.summary(quiet), dashboardApi.storeOverview(quiet), storeApi.list(undefined, quiet)]).then(
    ([summary, rows, stores]) => ({ summary, rows, stores }),
  );
}

export default function Dashboard() {
  const {
    data: { summary, rows, stores },
    settled,
    loading,
    reload,
  } = useReload<DashboardData>(NO_DATA, loadDashboard);
  const [freshness, setFreshness] = useState<Record<string, SyncFreshness | undefined>>({});
  // Bumped when stores are added, seeded or deleted elsewhere (the welcome dialog sits over this page).
  const [storesVersion, setStoresVersion] = useState(0);

  useEffect(() => onStoresChanged(() => setStoresVersion((n) => n + 1)), []);

  // The figures and the table load with the page and again after the drawing
  // that follows a store change; the freshness chips each load on their own
  // then, a failed one reading as unknown.
  useEffect(() => {
    if (storesVersion > 0) reload();
    let alive = true;
    for (const { jobType } of JOBS) {
      dashboardApi.syncFreshness(jobType, { quiet: true })
        .then((fresh) => alive && setFreshness((prev) => ({ ...prev, [jobType]: fresh })))
        // No toast: a chip whose freshness cannot be read shows "未同步", not for decisions.
        .catch(() => alive && setFreshness((prev) => ({ ...prev, [jobType]: undefined })));
    }
    return () => {
      alive = false;
    };
  }, [storesVersion, reload]);

  const pending = summary?.dataPending ?? true;

  // Amounts are in each store's currency. Over stores of one currency a total
  // keeps the summary's figure under that sign; over several, the store rows
  // are summed per currency instead.
  const shared = scopeCurrency(stores, undefined);
  const currencyOf = useMemo(
    () => (storeId: string) => storeCurrency(stores, storeId) ?? shared ?? DEFAULT_CURRENCY,
    [stores, shared],
  );
  const tableColumns = useMemo(() => columns(currencyOf), [currencyOf]);
  const total = (value: number, perStore?: (row: StoreOverviewRow) => number) =>
    shared !== undefined || stores.length === 0 || !perStore
      ? money(value, shared, SIGNED)
      : moneyTotals(sumByCurrency(rows, (row) => currencyOf(row.storeId), perStore), undefined, SIGNED);

  return (
    <div className="flex flex-col gap-4" data-testid="dashboard-page">
      <div className="flex items-start justify-between gap-4">
        <div>
          <Typography.Title level={3} style={{ margin: 0 }}>
            多店聚合驾驶舱
          </Typography.Title>
          <div className="mt-1" style={{ color: 'var(--text-secondary)' }} data-testid="dashboard-line">
            跨 {summary?.storeCount ?? 0} 个店铺 · {summary?.marketplaceCount ?? 0} 个站点聚合
            {pending && ' · 数据待同步'}
          </div>
          <div className="mt-2 flex flex-wrap gap-2">
            {JOBS.map(({ jobType, label }) => (
              <FreshnessChip key={jobType} label={label} fresh={freshness[jobType]} />
            ))}
          </div>
        </div>
        <Button type="primary" icon={<RefreshCw size={14} />} onClick={() => toast.info('数据同步将在接入 SP-API 后开放（T44）')}>
          同步数据
        </Button>
      </div>
      <div className="grid grid-cols-4 gap-4">
        <MetricCard
          title="总销售额 GMV"
          value={total(summary?.gmv ?? 0, (row) => Math.max(row.settlementTotal, 0))}
          pending={pending}
        />
        <MetricCard title="净利润（扣全部费用）" value={total(summary?.netProfit ?? 0, (row) => row.netProfit)} pending={pending} />
        <MetricCard title="广告花费" value={total(summary?.adSpend ?? 0)} pending={pending} />
        <MetricCard title="平均 ACOS" value={rate(summary?.avgAcos ?? 0)} pending={pending} />
      </div>
      <div className="grid grid-cols-3 gap-4">
        <Card title="销售 / 利润趋势（近 14 天）" className="col-span-2" size="small">
          <Empty description="暂无趋势数据（待同步 · T44）" />
        </Card>
        <Card
          size="small"
          title={
            <span className="inline-flex items-center">
              <Bell size={14} /> 告警中心
            </span>
          }
        >
          <Empty description="暂无告警" />
        </Card>
      </div>
      <Card title="店铺概览" size="small">
        <Table<StoreOverviewRow>
          data-testid="overview-table"
          rowKey="storeId"
          columns={tableColumns}
          dataSource={rows}
          loading={loading}
          pagination={false}
          locale={tableLocale(settled, '暂无店铺，去店铺中心添加授权')}
          size="middle"
        />
        {!pending && (
          <div className="mt-2 flex items-center text-xs" style={{ color: 'var(--text-secondary)' }}>
            <Activity size={12} /> 指标随同步实时更新
          </div>
        )}
      </Card>
    </div>
  );
}
