import { Alert, Button, Card, Select, Tag } from 'antd';
import type { ColumnsType } from 'antd/es/table';
import { FileDown } from 'lucide-react';
import { useCallback, useMemo, useState } from 'react';
import { moneyTotals, taxAmount, type CurrencyAmount } from '../lib/currency';
import { toast } from '../lib/toast';
import { useReload, type LoadOptions } from '../lib/useReload';
import { useSliced } from '../lib/useSliced';
import { useStoreScope } from '../lib/useStoreScope';
import { taxApi, type TaxBasis, type TaxRegionView, type TaxSummary } from '../services/api';
import { FinancePage, FinanceTable, toneColor } from './finance/FinancePage';
import { BASIS_OPTIONS, salesTitle, taxFiguresTask, taxRateText } from './finance/tax';

// The regions drawn before the whole summary is known (the table's first page).
const EARLY_ROWS = 20;
const EMPTY: TaxSummary = { totalVat: 0, facilitatedVat: 0, selfDeclareVat: 0, regions: [] };

function regionColumns(basis: TaxBasis): ColumnsType<TaxRegionView> {
  return [
    { title: '国家 / 税区', dataIndex: 'countryCode', render: (code: string) => <span style={{ fontWeight: 500 }}>{code}</span> },
    { title: '税种', dataIndex: 'taxType' },
    { title: '税率', dataIndex: 'taxRate', render: (value: number) => taxRateText(value) },
    { title: salesTitle(basis), key: 'sales', render: (_, region) => taxAmount(region.sales, region.currency) },
    { title: 'VAT 额', key: 'vat', render: (_, region) => taxAmount(region.vatAmount, region.currency) },
    {
      title: '代扣',
      dataIndex: 'facilitated',
      render: (facilitated: boolean) => (facilitated ? <Tag color="success">平台代扣</Tag> : <Tag>否</Tag>),
    },
    {
      title: '申报',
      key: 'declare',
      render: (_, region) =>
        region.facilitated ? <span style={{ color: toneColor('muted') }}>免</span> : <Tag color="warning">需申报</Tag>,
    },
  ];
}

export default function Tax() {
  const scope = useStoreScope();
  const { storeId } = scope;
  const [basis, setBasis] = useState<TaxBasis>('gross');
  const {
    data: summary,
    settled,
    loading,
    early,
  } = useReload<TaxSummary, TaxRegionView>(
    EMPTY,
    useCallback((arriving: LoadOptions<TaxRegionView>) => taxApi.summary(storeId, basis, arriving), [storeId, basis]),
    { earlyCount: EARLY_ROWS },
  );
  const columns = useMemo(() => regionColumns(basis), [basis]);
  // The cards' figures over every region run in slices and are kept per answer.
  const regions = settled ? summary.regions : undefined;
  // A total of 0 is written in the stores' currency: the figures wait for the stores.
  const figures = useSliced(scope.storesLoaded ? regions : undefined, 'figures', taxFiguresTask);
  const vatText = (totals: CurrencyAmount[] | undefined) => totals && moneyTotals(totals, scope.currency, { fallbackSign: '€' });

  return (
    <FinancePage
      testId="tax-page"
      title="税务 / VAT"
      subtitle="跨境多站点 VAT/GST/IOSS 汇总 + 含税/不含税口径切换 + 税务报表导出（供报税参考，非税务建议）"
      scope={scope}
      storeWidth={140}
      actions={
        <>
          <Select<TaxBasis>
            id="tax-basis"
            value={basis}
            onChange={setBasis}
            options={[...BASIS_OPTIONS]}
            popupMatchSelectWidth={false}
          />
          <Button icon={<FileDown size={14} />} onClick={() => toast.info('税务报表导出待导出中心接入（T43）')}>
            导出税务报表
          </Button>
        </>
      }
      cards={[
        { title: '应申报 VAT 合计', value: vatText(figures?.vat.total), pending: !figures },
        { title: '平台已代扣', value: vatText(figures?.vat.facilitated), tone: 'success', pending: !figures },
        { title: '需自行申报', value: vatText(figures?.vat.selfDeclare), tone: 'warning', pending: !figures },
        { title: '申报截止', value: figures?.dueDate, pending: !figures },
      ]}
    >
      <Card
        size="small"
        title="按站点 / 税区"
        extra={
          <span className="text-xs" style={{ color: 'var(--text-secondary)' }}>
            marketplace facilitator 代扣已标注，避免重复申报
          </span>
        }
      >
        <FinanceTable<TaxRegionView>
          testId="tax-table"
          rowKey="id"
          columns={columns}
          data={regions}
          loading={loading}
          resetKey={JSON.stringify([storeId, basis])}
          // The summary's order of regions is the table's.
          early={early}
          emptyText="暂无税务数据，需接入 VAT/税务报表同步（待 T44）"
          lossRow={(region) => !region.facilitated}
        />
      </Card>
      <Alert
        type="info"
        showIcon
        title={
          <span>
            本模块仅做税务数据归集与报表导出，<strong>不构成税务/法律建议</strong>，请以专业税务师与各国税局口径为准。
          </span>
        }
      />
    </FinancePage>
  );
}
