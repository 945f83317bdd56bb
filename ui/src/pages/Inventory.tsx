import { Button, Card, Checkbox, Tooltip } from 'antd';
import type { ColumnsType } from 'antd/es/table';
import { Download } from 'lucide-react';
import { useCallback, useState } from 'react';
import { SearchBox } from '../components/SearchBox';
import { grouped } from '../lib/format';
import { toast } from '../lib/toast';
import { useAction } from '../lib/useAction';
import { runSliced } from '../lib/slices';
import { useReload, type LoadOptions } from '../lib/useReload';
import { useSliced } from '../lib/useSliced';
import { useStoreScope } from '../lib/useStoreScope';
import { exportApi, inventoryApi, type ReplenishmentPlan } from '../services/api';
import { skuAsinMenu } from './finance/common';
import {
  FinancePage,
  FinanceTable,
  SkuAsin,
  toneColor,
  useRecordMenu,
  ViewTag,
} from './finance/FinancePage';
import {
  coverView,
  filterPlansTask,
  inventoryFiguresTask,
  purchaseOrderTask,
  riskTag,
  type InventoryFigures,
} from './finance/inventory';

const PAGE_SIZE = 20;
const NO_PLANS: ReplenishmentPlan[] = [];
const NO_FIGURES: InventoryFigures = { highRisk: 0, dueWithinWeek: 0, inbound: 0, needStock: 0 };

const FORMULA = '建议采购量 = 日均销量 × (备货周期 + 安全库存) − 可售 − 在途';

const menuKeys = (plan: ReplenishmentPlan) => skuAsinMenu(plan, { storefront: true });

const COLUMNS: ColumnsType<ReplenishmentPlan> = [
  { title: 'SKU / ASIN', key: 'sku', render: (_, plan) => <SkuAsin sku={plan.sku} asin={plan.asin ?? '—'} /> },
  { title: '可售', dataIndex: 'available', render: (value: number) => grouped(value, 0) },
  { title: '日均销量', dataIndex: 'dailySales', render: (value: number) => value.toFixed(1) },
  {
    title: '可售天数',
    key: 'cover',
    render: (_, plan) => {
      const view = coverView(plan);
      return view.tone ? <strong style={{ color: toneColor(view.tone) }}>{view.text}</strong> : view.text;
    },
  },
  { title: '在途', dataIndex: 'inbound', render: (value: number) => grouped(value, 0) },
  { title: '备货周期', dataIndex: 'leadTimeDays', render: (days: number) => `${days} 天` },
  {
    title: '建议补货',
    dataIndex: 'suggestedQty',
    render: (qty: number) =>
      qty > 0 ? (
        <strong style={{ color: toneColor('accent') }}>{grouped(qty, 0)}</strong>
      ) : (
        <span style={{ color: toneColor('muted') }}>—</span>
      ),
  },
  { title: '风险', dataIndex: 'stockoutRisk', render: (risk: string) => <ViewTag view={riskTag(risk)} /> },
];

export default function Inventory() {
  const scope = useStoreScope();
  const { storeId, stores } = scope;
  const {
    data: plans,
    settled,
    loading,
    early,
  } = useReload<ReplenishmentPlan[], ReplenishmentPlan>(
    NO_PLANS,
    useCallback((arriving: LoadOptions<ReplenishmentPlan>) => inventoryApi.plans(storeId, arriving), [storeId]),
    { earlyCount: PAGE_SIZE },
  );
  const [search, setSearch] = useState('');
  const [onlyNeed, setOnlyNeed] = useState(false);
  // Figures and the filter over the whole answer run in slices and are kept per answer.
  const answer = settled ? plans : undefined;
  const figures = useSliced(answer, 'figures', inventoryFiguresTask);
  const shown = useSliced(answer, `shown:${onlyNeed}:${search}`, (all) => filterPlansTask(all, search, onlyNeed));
  const rowMenu = useRecordMenu<ReplenishmentPlan>(stores, menuKeys);

  // Answers the written file's path; none when no SKU needs stock.
  const exportOrder = useAction(
    async (all: ReplenishmentPlan[]) => {
      const order = await runSliced(purchaseOrderTask(all, new Date()));
      if (!order) {
        toast.info('当前无需补货的 SKU');
        return undefined;
      }
      return exportApi.csv(order.filename, order.headers, order.rows);
    },
    { success: (path) => (path === undefined ? undefined : `已导出采购单：${path}`) },
  );

  const shownFigures = figures ?? NO_FIGURES;
  return (
    <FinancePage
      testId="inventory-page"
      title="库存补货"
      subtitle="需求预测 + 备货周期 + 在途 + 安全库存 → 智能建议采购量，避免断货/积压"
      scope={scope}
      storeWidth={160}
      actions={
        <Button
          type="primary"
          icon={<Download size={14} />}
          loading={exportOrder.busy}
          // Nothing to judge before the plans are known.
          disabled={!settled}
          onClick={() => void exportOrder.run(plans)}
        >
          导出采购单
        </Button>
      }
      cards={[
        {
          title: '断货风险 SKU',
          value: grouped(shownFigures.highRisk, 0),
          tone: shownFigures.highRisk > 0 ? 'danger' : undefined,
          pending: !figures,
        },
        {
          title: '7 天内需补货',
          value: grouped(shownFigures.dueWithinWeek, 0),
          tone: shownFigures.dueWithinWeek > 0 ? 'warning' : undefined,
          pending: !figures,
        },
        { title: '在途库存', value: grouped(shownFigures.inbound), pending: !figures },
        { title: '需补货 SKU', value: grouped(shownFigures.needStock, 0), pending: !figures },
      ]}
    >
      <Card size="small">
        <div className="mb-3 flex flex-wrap items-center gap-3">
          <SearchBox placeholder="搜索 SKU / ASIN" style={{ width: 240 }} onSearch={setSearch} />
          <Checkbox checked={onlyNeed} onChange={(event) => setOnlyNeed(event.target.checked)}>
            只看需补货
          </Checkbox>
          <Tooltip title={FORMULA}>
            <span className="ml-auto cursor-help text-xs underline" style={{ color: 'var(--text-secondary)' }}>
              补货公式
            </span>
          </Tooltip>
        </div>
        <FinanceTable<ReplenishmentPlan>
          testId="inventory-table"
          rowKey="id"
          columns={COLUMNS}
          data={shown}
          loading={loading}
          paging={{ pageSize: PAGE_SIZE, total: (count) => `共 ${count} 个 SKU` }}
          resetKey={JSON.stringify([storeId, search, onlyNeed])}
          // Unfiltered, the command's order is the table's.
          early={!onlyNeed && search.trim() === '' ? early : undefined}
          emptyText="暂无库存数据，需接入 FBA 库存同步（待 T44）"
          lossRow={(plan) => plan.stockoutRisk === 'high'}
          onContextMenu={rowMenu.open}
        />
        {rowMenu.menu}
      </Card>
    </FinancePage>
  );
}
