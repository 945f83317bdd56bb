import { Button, Checkbox, Select, Tooltip, Typography } from 'antd';
import type { ColumnsType } from 'antd/es/table';
import { Calculator, Copy, Download, FileText, Tag as TagIcon, TrendingUp } from 'lucide-react';
import { useCallback, useMemo, useState } from 'react';
import { FigureTable } from '../components/FigureTable';
import { LinkButton } from '../components/LinkButton';
import { PermissionGuard } from '../components/PermissionGuard';
import { useRowContextMenu, type RowMenuItem } from '../components/RowContextMenu';
import { SearchBox } from '../components/SearchBox';
import { copyText } from '../lib/copy';
import { rate, signedDollar } from '../lib/format';
import { storeChoices } from '../lib/stores';
import { toast } from '../lib/toast';
import { useReload } from '../lib/useReload';
import { useStoreScope } from '../lib/useStoreScope';
import { profitApi, type FormulaVersion } from '../services/api';
import {
  PROFIT_SORTS,
  profitRowClass,
  profitTotals,
  shownProfitRows,
  type ProfitRow,
  type ProfitSort,
} from './products/profitLogic';

const EMPTY_TEXT = '暂无利润数据，需先接入店铺并同步结算/订单（SP-API，待 T44）';

const secondary = (value: number) => <span style={{ color: 'var(--text-secondary)' }}>{signedDollar(value)}</span>;

const COLUMNS: ColumnsType<ProfitRow> = [
  {
    title: 'SKU / ASIN',
    key: 'sku',
    render: (_, row) => (
      <div>
        <div style={{ fontWeight: 500 }}>{row.sku}</div>
        <div className="text-xs" style={{ color: 'var(--text-secondary)' }}>
          {row.asin}
          {row.title ? ` · ${row.title}` : ''}
        </div>
      </div>
    ),
  },
  { title: '店铺', dataIndex: 'storeName' },
  { title: '销量', dataIndex: 'units' },
  { title: '营收', dataIndex: 'revenue', render: (value: number) => signedDollar(value) },
  { title: 'FBA+佣金', dataIndex: 'feeAndCommission', render: secondary },
  { title: '广告', dataIndex: 'adSpend', render: secondary },
  {
    title: '净利润',
    dataIndex: 'netProfit',
    render: (value: number) => (
      <strong style={{ color: value < 0 ? 'var(--danger-text)' : 'var(--success-text)' }}>{signedDollar(value)}</strong>
    ),
  },
  {
    title: '利润率',
    dataIndex: 'profitMargin',
    render: (value: number) => <span style={{ color: value < 0 ? 'var(--danger-text)' : undefined }}>{rate(value)}</span>,
  },
];

const loadFormula = () => profitApi.getActiveFormula({ quiet: true });

// "查看公式": a button, so Tab reaches it; hovering, focusing or pressing it shows the formula.
function FormulaButton({ definition }: { definition: string }) {
  const [open, setOpen] = useState(false);
  return (
    <Tooltip title={definition} trigger={['hover', 'focus']} open={open} onOpenChange={setOpen}>
      <LinkButton onClick={() => setOpen(true)}>
        查看公式
      </LinkButton>
    </Tooltip>
  );
}

export default function Profit() {
  const { stores, choice, setChoice } = useStoreScope();
  const { data: formula } = useReload<FormulaVersion | undefined>(undefined, loadFormula);
  // No command answers per-SKU profit yet: the table stays empty until one does.
  const [rows] = useState<ProfitRow[]>([]);
  const [search, setSearch] = useState('');
  const [sort, setSort] = useState<ProfitSort>('profit-desc');
  const [lossOnly, setLossOnly] = useState(false);

  const totals = useMemo(() => profitTotals(rows), [rows]);
  const shown = useMemo(() => shownProfitRows(rows, { search, sort, lossOnly }), [rows, search, sort, lossOnly]);

  const rowMenu = useRowContextMenu<ProfitRow>(
    useCallback(
      (row: ProfitRow): RowMenuItem[] => [
        { key: 'copy-sku', label: '复制 SKU', icon: <TagIcon size={14} /> },
        ...(row.asin ? [{ key: 'copy-asin', label: '复制 ASIN', icon: <Copy size={14} /> }] : []),
        ...(row.title ? [{ key: 'copy-title', label: '复制标题', icon: <FileText size={14} /> }] : []),
      ],
      [],
    ),
    (key, row) => {
      if (key === 'copy-sku') void copyText(row.sku, 'SKU');
      else if (key === 'copy-asin' && row.asin) void copyText(row.asin, 'ASIN');
      else if (key === 'copy-title' && row.title) void copyText(row.title, '标题');
    },
  );

  return (
    <div className="flex flex-col gap-4" data-testid="profit-page">
      <div className="flex items-start justify-between gap-4">
        <div>
          <Typography.Title level={3} style={{ margin: 0 }}>
            <span className="inline-flex items-center gap-2">
              <TrendingUp size={20} />
              利润真相
            </span>
          </Typography.Title>
          <div className="mt-1" style={{ color: 'var(--text-secondary)' }}>
            单 SKU 真实利润 = 售价 − FBA 配送费 − 平台佣金 − 广告 − 退货 − 仓储 − 优惠券
          </div>
        </div>
        <div className="flex items-center gap-2">
          <Select
            id="profit-store"
            style={{ minWidth: 160 }}
            value={choice}
            onChange={setChoice}
            options={storeChoices(stores)}
          />
          <PermissionGuard permission="exportData" mode="disable" tooltip="当前角色无导出权限">
            <Button
              data-testid="profit-export"
              icon={<Download size={14} />}
              onClick={() => toast.info('导出将在导出中心接入后开放（T43）')}
            >
              导出
            </Button>
          </PermissionGuard>
        </div>
      </div>

      {formula && (
        <div
          className="flex items-center gap-2 rounded-md px-3 py-2"
          style={{ background: 'var(--accent-soft)' }}
          data-testid="profit-formula"
        >
          <Calculator size={14} color="var(--accent)" />
          <span>
            当前利润口径：{formula.name}（v{formula.version}）
          </span>
          <FormulaButton definition={formula.definition} />
        </div>
      )}

      <FigureTable<ProfitRow>
        figures={[
          { title: '总营收（折算 USD）', testId: 'profit-revenue', value: signedDollar(totals.revenue) },
          {
            title: '净利润',
            testId: 'profit-net',
            value: signedDollar(totals.netProfit),
            color: totals.netProfit < 0 ? 'var(--danger-text)' : 'var(--success-text)',
          },
          { title: '综合利润率', testId: 'profit-margin', value: totals.marginText },
          {
            title: '亏损 SKU',
            testId: 'profit-loss',
            value: totals.lossCount,
            color: totals.lossCount > 0 ? 'var(--danger-text)' : undefined,
          },
        ]}
        figureSize={22}
        toolbar={
          <>
            <SearchBox placeholder="搜索 SKU / ASIN / 标题" style={{ width: 260 }} onSearch={setSearch} />
            <Select<ProfitSort> style={{ minWidth: 150 }} value={sort} onChange={setSort} options={PROFIT_SORTS} />
            <Checkbox checked={lossOnly} onChange={(event) => setLossOnly(event.target.checked)}>
              只看亏损
            </Checkbox>
          </>
        }
        testId="profit-table"
        table={{
          rowKey: 'sku',
          columns: COLUMNS,
          dataSource: shown,
          rowClassName: profitRowClass,
          pagination: { pageSize: 20, showSizeChanger: false, showTotal: (total) => `共 ${total} 个 SKU` },
          onRow: (row) => ({ onContextMenu: (event) => rowMenu.open(event, row) }),
          locale: { emptyText: EMPTY_TEXT },
          size: 'middle',
        }}
        menu={rowMenu.menu}
      />
    </div>
  );
}
