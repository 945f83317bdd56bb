import { Card, Empty, Progress, Tag } from 'antd';
import type { ColumnsType } from 'antd/es/table';
import { useCallback, useMemo } from 'react';
import { money, moneyTotals, type CurrencyAmount } from '../lib/currency';
import { rate } from '../lib/format';
import { useReload } from '../lib/useReload';
import { useStoreScope } from '../lib/useStoreScope';
import { returnsApi, type ReturnRecord, type ReturnStats } from '../services/api';
import { skuAsinMenu } from './finance/common';
import { FinancePage, FinanceTable, SkuAsin, toneColor, useRecordMenu } from './finance/FinancePage';
import { rateTone, refundLoss, returnFigures, topReasons } from './finance/returns';

interface ReturnsData {
  stats: ReturnStats[];
  records: ReturnRecord[];
}

const EMPTY: ReturnsData = { stats: [], records: [] };

const menuKeys = (row: ReturnStats) => skuAsinMenu(row, { storefront: false });

// Refunds of one SKU, one amount per currency.
function lossText(losses: readonly CurrencyAmount[] | undefined, row: ReturnStats, currency: string | undefined): string {
  return losses ? moneyTotals(losses, currency) : money(row.refundLoss, currency);
}

const columns = (lossOf: (row: ReturnStats) => string): ColumnsType<ReturnStats> => [
  { title: 'SKU / ASIN', key: 'sku', render: (_, row) => <SkuAsin sku={row.sku} asin={row.asin ?? '—'} /> },
  { title: '退货数', dataIndex: 'totalQuantity' },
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
        <span style={{ color: toneColor('success') }}>{row.sellable}</span>
        {' / '}
        <span style={{ color: toneColor('warning') }}>{row.unsellable}</span>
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
  const { data, loading } = useReload<ReturnsData>(
    EMPTY,
    useCallback(
      () => Promise.all([returnsApi.stats(storeId), returnsApi.list(storeId)]).then(([stats, records]) => ({ stats, records })),
      [storeId],
    ),
  );
  const figures = useMemo(() => returnFigures(data.stats), [data.stats]);
  const reasons = useMemo(() => topReasons(data.records), [data.records]);
  const { currency, currencyOf } = scope;
  const losses = useMemo(() => refundLoss(data.records, currencyOf), [data.records, currencyOf]);
  const tableColumns = useMemo(
    () => columns((row) => lossText(losses.bySku.get(row.sku), row, currency)),
    [losses, currency],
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
        { title: '综合退货率', value: figures.returnRate },
        { title: '退款损失', value: moneyTotals(losses.total, currency), tone: 'danger' },
        { title: '可售回库', value: figures.sellable },
        { title: '不可售（损耗）', value: figures.unsellable },
      ]}
    >
      <div className="grid grid-cols-3 gap-4">
        <Card size="small" title="退货原因 TOP" data-testid="return-reasons">
          {reasons.length === 0 ? (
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
            data={data.stats}
            loading={loading}
            paging={{ pageSize: 10, total: (count) => `共 ${count} 个 SKU` }}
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
