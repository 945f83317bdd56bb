import { Alert, App as KitApp, Card, Segmented } from 'antd';
import type { ColumnsType } from 'antd/es/table';
import { useCallback, useState } from 'react';
import { SafePopconfirm } from '../components/confirm';
import { LinkButton } from '../components/LinkButton';
import { money, moneyTotals } from '../lib/currency';
import { toast } from '../lib/toast';
import { useAction } from '../lib/useAction';
import { grouped } from '../lib/format';
import { useReload, type LoadOptions } from '../lib/useReload';
import { useSliced } from '../lib/useSliced';
import { useStoreScope } from '../lib/useStoreScope';
import { claimsApi, type ReimbursementClaim } from '../services/api';
import {
  canFile,
  claimStatusTag,
  claimSumsTask,
  claimTypeTag,
  CLAIM_FILTERS,
  filterClaimsTask,
  storeSumsPerCurrency,
  windowView,
  type ClaimFilter,
} from './finance/claims';
import { skuAsinMenu } from './finance/common';
import {
  FinancePage,
  FinanceTable,
  SkuAsin,
  toneColor,
  useRecordMenu,
  ViewTag,
} from './finance/FinancePage';

const PAGE_SIZE = 20;
const NO_CLAIMS: ReimbursementClaim[] = [];

const CONFIRM_TITLE = '提交此索赔？';
const CONFIRM_TEXT = '将按成本价索赔，需在窗口内提交。';

const menuKeys = (claim: ReimbursementClaim) =>
  skuAsinMenu(claim, { storefront: true, file: canFile(claim), skuOptional: true });

export default function Reimbursement() {
  const { modal } = KitApp.useApp();
  const scope = useStoreScope();
  const { storeId } = scope;
  const {
    data: claims,
    settled,
    loading,
    early,
    reload,
  } = useReload<ReimbursementClaim[], ReimbursementClaim>(
    NO_CLAIMS,
    useCallback((arriving: LoadOptions<ReimbursementClaim>) => claimsApi.list(storeId, undefined, arriving), [storeId]),
    { earlyCount: PAGE_SIZE },
  );
  const [filter, setFilter] = useState<ClaimFilter>('all');
  // Figures and the filter over the whole answer run in slices and are kept
  // per answer; amounts wait for the stores' currencies.
  const answer = settled && scope.storesLoaded ? claims : undefined;
  const sums = useSliced(answer, 'sums', claimSumsTask);
  const shown = useSliced(answer, `filter:${filter}`, (all) => filterClaimsTask(all, filter));
  const { currency, currencyOf } = scope;
  const amountText = (byStore: ReadonlyMap<string, number> | undefined) =>
    byStore && moneyTotals(storeSumsPerCurrency(byStore, currencyOf), currency);

  const filing = useAction((claim: ReimbursementClaim) => claimsApi.file(claim.id).then(() => reload()), {
    success: '已提交索赔',
  });

  const confirmFile = (claim: ReimbursementClaim) => {
    modal.confirm({
      title: CONFIRM_TITLE,
      content: CONFIRM_TEXT,
      okText: '提交',
      cancelText: '取消',
      onOk: () => filing.run(claim),
    });
  };

  const rowMenu = useRecordMenu<ReimbursementClaim>(scope.stores, menuKeys, confirmFile);

  const columns: ColumnsType<ReimbursementClaim> = [
    { title: '类型', dataIndex: 'claimType', render: (type: string) => <ViewTag view={claimTypeTag(type)} /> },
    { title: 'SKU / ASIN', key: 'sku', render: (_, claim) => <SkuAsin sku={claim.sku ?? '—'} asin={claim.asin ?? ''} /> },
    { title: '数量', dataIndex: 'quantity', render: (quantity: number) => `${grouped(quantity, 0)} 件` },
    {
      title: '预计可追回',
      dataIndex: 'claimAmount',
      render: (amount: number, claim) => (
        <strong style={{ color: toneColor(amount > 0 ? 'success' : 'muted') }}>{money(amount, currencyOf(claim.storeId))}</strong>
      ),
    },
    { title: '发现日期', dataIndex: 'eventDate', render: (date: string | null) => date ?? '—' },
    {
      title: '窗口剩余',
      dataIndex: 'windowDaysLeft',
      render: (days: number | null) => {
        const view = windowView(days);
        return <span style={{ color: toneColor(view.tone) }}>{view.text}</span>;
      },
    },
    { title: '状态', dataIndex: 'status', render: (status: string) => <ViewTag view={claimStatusTag(status)} /> },
    {
      title: '操作',
      key: 'actions',
      render: (_, claim) =>
        canFile(claim) ? (
          <SafePopconfirm
            title={CONFIRM_TITLE}
            description={CONFIRM_TEXT}
            okText="提交"
            cancelText="取消"
            onConfirm={() => filing.run(claim)}
          >
            <LinkButton>提交索赔</LinkButton>
          </SafePopconfirm>
        ) : (
          <LinkButton onClick={() => toast.info('索赔详情页后续开放')}>查看</LinkButton>
        ),
    },
  ];

  return (
    <FinancePage
      testId="reimbursement-page"
      title="FBA 赔付 / 索赔"
      subtitle="自动发现丢失/损坏/费用差异，生成索赔证据并追踪状态——抢回亚马逊欠你的钱"
      scope={scope}
      storeWidth={160}
      cards={[
        { title: '待索赔金额', value: amountText(sums?.pendingByStore), tone: 'warning', pending: !sums },
        { title: '已追回', value: amountText(sums?.recoveredByStore), tone: 'success', pending: !sums },
        { title: '进行中', value: grouped(sums?.inProgress ?? 0, 0), pending: !sums },
        {
          title: '窗口将关（7天内）',
          value: grouped(sums?.closing ?? 0, 0),
          tone: (sums?.closing ?? 0) > 0 ? 'danger' : undefined,
          pending: !sums,
        },
      ]}
    >
      <Alert
        type="warning"
        showIcon
        title={
          <span>
            规则提醒：2025-03 起亚马逊按<strong>制造成本价</strong>赔付（非售价），多数索赔窗口收紧至
            <strong>~60 天</strong>。请及时提交、并维护准确成本。
          </span>
        }
      />
      <Card
        size="small"
        title="差异 / 索赔工单"
        extra={<Segmented<ClaimFilter> options={[...CLAIM_FILTERS]} value={filter} onChange={setFilter} />}
      >
        <FinanceTable<ReimbursementClaim>
          testId="claims-table"
          rowKey="id"
          columns={columns}
          data={shown}
          loading={loading}
          paging={{ pageSize: PAGE_SIZE, total: (count) => `共 ${count} 单` }}
          resetKey={JSON.stringify([storeId, filter])}
          // The command's order (newest first) is the table's.
          early={filter === 'all' && scope.storesLoaded ? early : undefined}
          emptyText="暂无差异工单，需接入 FBA 报表比对（待 T44）"
          onContextMenu={rowMenu.open}
        />
        {rowMenu.menu}
      </Card>
    </FinancePage>
  );
}
