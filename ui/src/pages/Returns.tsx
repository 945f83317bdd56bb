import { Card, Empty, Progress, Skeleton, Tag } from 'antd';
import type { ColumnsType } from 'antd/es/table';
import { useCallback, useMemo } from 'react';
import { money, moneyTotals, type CurrencyAmount } from '../lib/currency';
import { grouped, rate } from '../lib/format';
import { useReload, type LoadOptions } from '../lib/useReload';
import { useSliced } from '../lib/useSliced';
import { useStoreScope } from '../lib/useStoreScope';
import { returnsApi, type ReturnRecord, type ReturnStats } from '../services/api';
import { skuAsinMenu } from './finance/common';
import { FinancePage, FinanceTable, SkuAsin, toneColor, useRecordMenu } from './finance/FinancePage';
import { perCurrency, rateTone, refundSumsTask, returnFiguresTask, topReasonsTask } from './finance/returns';

const PAGE_SIZE = 10;
const NO_STATS: ReturnStats[] = [];
const NO_RECORDS: ReturnRecord[] = [];

const menuKeys = (row: ReturnStats) => skuAsinMenu(row, { storefront: false });

// Refunds of one SKU, one amount per currency.
function lossText(losses: readonly CurrencyAmount[] | undefined, row: ReturnStats, currency: string | undefined): string {
  return losses ? moneyTotals(losses, currency) : money(row.refundLoss, currency);
}

const columns = (lossOf: (row: ReturnStats) => string): ColumnsType<ReturnStats> => [
  { title: 'SKU / ASIN', key: 'sku', render: (_, row) => <SkuAsin sku={row.sku} asin={row.asin ?? '—'} /> },
  { title: '退货数', dataIndex: 'totalQuantity', render: (value: number) => grouped(value, 0) },
  {
    title: '退货率',
    key: 'rate',
    render: (_, row) => <strong style={{ color: toneColor(rateTone(row)) }}>{rate(row.returnRate)}</strong>,
  },
  {
    title: '可售/不可售',
    key: 'condition',
    render: (_, row) => (
      <span>
        <span style={{ color: toneColor('success') }}>{grouped(row.sellable, 0)}</span>
        {' / '}
        <span style={{ color: toneColor('warning') }}>{grouped(row.unsellable, 0)}</span>
      </span>
    ),
  },
  {
    title: '退款损失',
    key: 'loss',
    render: (_, row) => (
      <span style={{ color: row.isAbnormal ? toneColor('danger') : undefined }}>{lossOf(row)}</span>
    ),
  },
  {
    title: '状态',
    key: 'state',
    render: (_, row) => (row.isAbnormal ? <Tag color="error">异常</Tag> : <Tag color="success">正常</Tag>),
  },
];

export default function Returns() {
  const scope = useStoreScope();
  const { storeId } = scope;
  // The table's rows (the statistics) and the records under the reason and
  // refund figures load apart: the table draws as soon as its own rows come.
  const statsLoad = useReload<ReturnStats[], ReturnStats>(
    NO_STATS,
    useCallback((arriving: LoadOptions<ReturnStats>) => returnsApi.stats(storeId, undefined, arriving), [storeId]),
    { earlyCount: PAGE_SIZE },
  );
  const recordsLoad = useReload<ReturnRecord[], ReturnRecord>(
    NO_RECORDS,
    useCallback((arriving: LoadOptions<ReturnRecord>) => returnsApi.list(storeId, arriving), [storeId]),
  );
  const stats = statsLoad.settled ? statsLoad.data : undefined;
  const records = recordsLoad.settled ? recordsLoad.data : undefined;
  // Figures over the whole answer run in slices and are kept per answer.
  const figures = useSliced(stats, 'figures', returnFiguresTask);
  const reasons = useSliced(records, 'reasons', (all) => topReasonsTask(all));
  // Refunds wait for the stores' currencies.
  const refunds = useSliced(scope.storesLoaded ? records : undefined, 'refunds', refundSumsTask);
  const { currency, currencyOf } = scope;
  const tableColumns = useMemo(
    () =>
      columns((row) => {
        // Nothing is said until the refunds are summed.
        if (!refunds) return '';
        const bySku = refunds.bySku.get(row.sku);
        return lossText(bySku && perCurrency(bySku, currencyOf), row, currency);
      }),
    [refunds, currency, currencyOf],
  );
  const rowMenu = useRecordMenu<ReturnStats>(scope.stores, menuKeys);

  return (
    <FinancePage
      testId="returns-page"
      title="退货分析"
      subtitle="按 ASIN / 原因 / 站点 拆解退货率与退款损失，定位产品/Listing 问题，异常退货告警"
      scope={scope}
      storeWidth={160}
      cards={[
        { title: '综合退货率', value: figures?.returnRate, pending: !figures },
        {
          title: '退款损失',
          value: refunds && moneyTotals(perCurrency(refunds.byStore, currencyOf), currency),
          tone: 'danger',
          pending: !refunds,
        },
        { title: '可售回库', value: figures?.sellable, pending: !figures },
        { title: '不可售（损耗）', value: figures?.unsellable, pending: !figures },
      ]}
    >
      <div className="grid grid-cols-3 gap-4">
        <Card size="small" title="退货原因 TOP" data-testid="return-reasons">
          {!reasons ? (
            <Skeleton active title={false} paragraph={{ rows: 4 }} />
          ) : reasons.length === 0 ? (
            <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="暂无退货数据" />
          ) : (
            <div className="flex flex-col gap-3">
              {reasons.map((reason) => (
                <div key={reason.reason}>
                  <div className="flex justify-between text-sm">
                    <span>{reason.label}</span>
                    <span style={{ color: 'var(--text-secondary)' }}>{reason.percent}%</span>
                  </div>
                  <Progress percent={reason.percent} showInfo={false} size={{ height: 4 }} />
                </div>
              ))}
            </div>
          )}
        </Card>
        <Card
          size="small"
          className="col-span-2"
          title="高退货 SKU"
          extra={
            <span className="text-xs" style={{ color: toneColor('danger') }}>
              退货率 &gt; 8% 标红
            </span>
          }
        >
          <FinanceTable<ReturnStats>
            testId="returns-table"
            rowKey="sku"
            columns={tableColumns}
            data={stats}
            loading={statsLoad.loading}
            paging={{ pageSize: PAGE_SIZE, total: (count) => `共 ${count} 个 SKU` }}
            resetKey={storeId ?? ''}
            // The command's order (highest return rate first) is the table's.
            early={statsLoad.early}
            emptyText="暂无退货数据，需接入退货报表同步（待 T44）"
            lossRow={(row) => row.isAbnormal}
            onContextMenu={rowMenu.open}
          />
          {rowMenu.menu}
        </Card>
      </div>
    </FinancePage>
  );
}
