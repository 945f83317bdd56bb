import { Alert, Button, Card, Segmented, Select, Table, Tag, Typography } from 'antd';
import type { ColumnsType } from 'antd/es/table';
import { Copy, Lightbulb, Megaphone, Search } from 'lucide-react';
import { useCallback, useMemo, useState, type ReactNode } from 'react';
import { openExternal } from '../components/ExternalLink';
import { useRowContextMenu, type RowMenuItem } from '../components/RowContextMenu';
import { StatCard } from '../components/StatCard';
import { copyText } from '../lib/copy';
import { money, moneyTotals } from '../lib/currency';
import { grouped } from '../lib/format';
import { storeChoices } from '../lib/stores';
import { recordCountry, searchUrl } from '../lib/storefront';
import { toast } from '../lib/toast';
import { useReload, type LoadOptions } from '../lib/useReload';
import { useSliced } from '../lib/useSliced';
import { useStoreScope } from '../lib/useStoreScope';
import { useTablePage } from '../lib/useTablePage';
import { ppcApi, type AdSearchTerm, type AdSuggestion } from '../services/api';
import {
  ACOS_TARGET,
  acosText,
  acosView,
  filterTermsTask,
  ppcAmounts,
  SEGMENTS,
  storeSumsTask,
  suggestionFiguresTask,
  type SpendAndSales,
  suggestionTag,
  termMenuKeys,
  type AcosTone,
  type TermMenuKey,
  type TermSegment,
} from './ppc/logic';

const TONE_COLORS: Record<AcosTone, string> = {
  danger: 'var(--danger-text)',
  warning: 'var(--warning-text)',
  success: 'var(--success-text)',
  muted: 'var(--text-muted)',
};

const MENU_ENTRIES: Record<TermMenuKey, { label: string; icon: ReactNode }> = {
  'copy-term': { label: '复制搜索词', icon: <Copy size={14} /> },
  'copy-campaign': { label: '复制广告活动', icon: <Megaphone size={14} /> },
  search: { label: '在亚马逊搜索该词', icon: <Search size={14} /> },
};

const PAGE_SIZE = 20;

// A count of the banner; "…" until the suggestions are known.
const countText = (count: number | undefined) => (count === undefined ? '…' : grouped(count, 0));
const NO_DATA: [AdSearchTerm[], AdSuggestion[]] = [[], []];

export default function Ppc() {
  const { stores, storesLoaded, choice, setChoice, storeId, currency, currencyOf } = useStoreScope();
  const [segment, setSegment] = useState<TermSegment>('all');
  const {
    data: [terms, suggestions],
    settled,
    loading,
    early,
  } = useReload<[AdSearchTerm[], AdSuggestion[]], AdSearchTerm>(
    NO_DATA,
    useCallback(
      (arriving: LoadOptions<AdSearchTerm>) =>
        Promise.all([ppcApi.listSearchTerms(storeId, arriving), ppcApi.suggestions(storeId, ACOS_TARGET, { quiet: true })]),
      [storeId],
    ),
    { earlyCount: PAGE_SIZE },
  );

  // Sums, suggestion counts and the segment over the whole answer run in
  // slices and are kept per answer. Amounts wait for the stores' currencies.
  const storeSums = useSliced(settled && storesLoaded ? terms : undefined, 'store-sums', storeSumsTask);
  const advice = useSliced(settled ? suggestions : undefined, 'figures', suggestionFiguresTask);
  const shown = useSliced(advice && storeSums && terms, `segment:${segment}`, (all) => filterTermsTask(all, advice!.index, segment));
  const page = useTablePage(shown, {
    pageSize: PAGE_SIZE,
    total: (total) => `共 ${total} 个搜索词`,
    resetKey: JSON.stringify([storeId, segment]),
    // The command's order (spend descending) is the table's.
    early: segment === 'all' && storesLoaded ? early : undefined,
    loading,
    emptyText: '暂无搜索词数据，需接入 Amazon Ads API 同步（待 T44）',
  });
  // Spend and sales of stores in different currencies are summed apart, and so is the average ACOS.
  const amounts = useMemo(() => storeSums && ppcAmounts(storeSums, currencyOf), [storeSums, currencyOf]);
  const totals = (value: (sum: SpendAndSales) => number) =>
    amounts
      ? moneyTotals(
          amounts.perCurrency.map((sum) => ({ currency: sum.currency, amount: value(sum) })),
          currency,
        )
      : '';

  const rowMenu = useRowContextMenu<AdSearchTerm>(
    useCallback(
      (term: AdSearchTerm): RowMenuItem[] =>
        termMenuKeys(term).map((key, position) =>
          key === null ? { type: 'divider', key: `divider-${position}` } : { key, ...MENU_ENTRIES[key] },
        ),
      [],
    ),
    (key, term) => {
      if (key === 'copy-term') void copyText(term.searchTerm, '搜索词');
      else if (key === 'copy-campaign' && term.campaign) void copyText(term.campaign, '广告活动');
      else if (key === 'search') {
        openExternal(searchUrl(term.searchTerm, recordCountry(term.storeId, stores)), '无法打开链接');
      }
    },
  );

  const columns: ColumnsType<AdSearchTerm> = [
    { title: '搜索词', dataIndex: 'searchTerm', render: (text: string) => <span style={{ fontWeight: 500 }}>{text}</span> },
    {
      title: '广告活动',
      dataIndex: 'campaign',
      render: (campaign: string | null) => <span style={{ color: 'var(--text-secondary)' }}>{campaign || '—'}</span>,
    },
    { title: '曝光', dataIndex: 'impressions', render: (value: number) => grouped(value) },
    { title: '点击', dataIndex: 'clicks', render: (value: number) => grouped(value) },
    { title: '花费', dataIndex: 'spend', render: (value: number, term) => money(value, currencyOf(term.storeId)) },
    { title: '订单', dataIndex: 'orders', render: (value: number) => grouped(value) },
    {
      title: 'ACOS',
      key: 'acos',
      render: (_, term) => {
        const view = acosView(term);
        return <span style={{ color: TONE_COLORS[view.tone] }}>{view.text}</span>;
      },
    },
    {
      title: '建议',
      key: 'suggestion',
      render: (_, term) => {
        // Nothing is said before the suggestions are known.
        if (!advice) return null;
        const found = advice.index.get(term.searchTerm);
        if (!found) return <span style={{ color: 'var(--text-muted)' }}>—</span>;
        const tag = suggestionTag(found.kind);
        return <Tag color={tag.tone}>{tag.text}</Tag>;
      },
    },
  ];

  return (
    <div className="flex flex-col gap-4" data-testid="ppc-page">
      <div className="flex items-start justify-between gap-4">
        <div>
          <Typography.Title level={3} style={{ margin: 0 }}>
            PPC 广告驾驶舱
          </Typography.Title>
          <div className="mt-1" style={{ color: 'var(--text-secondary)' }}>
            跨店广告管理 · 自动收割出单搜索词、清理无效词、按 ACOS 目标调价
          </div>
        </div>
        <Select
          data-testid="ppc-store"
          style={{ minWidth: 180 }}
          value={choice}
          onChange={setChoice}
          options={storeChoices(stores)}
        />
      </div>

      <div className="grid grid-cols-4 gap-4">
        <StatCard title="广告花费" testId="ppc-stat" pending={!amounts}>
          {totals((sum) => sum.spend)}
        </StatCard>
        <StatCard title="广告销售额" testId="ppc-stat" pending={!amounts}>
          {totals((sum) => sum.sales)}
        </StatCard>
        <StatCard title="平均 ACOS" testId="ppc-stat" pending={!amounts}>
          {amounts ? acosText(amounts) : ''}
        </StatCard>
        <StatCard title="建议数" testId="ppc-stat" pending={!advice}>
          {grouped(advice?.count ?? 0, 0)}
        </StatCard>
      </div>

      <Alert
        type="info"
        showIcon
        icon={<Lightbulb size={16} />}
        data-testid="ppc-banner"
        title={
          <span>
            <strong>AI 优化建议</strong>：发现
            <strong style={{ color: 'var(--success-text)' }}>{countText(advice?.harvestCount)} 个</strong>
            出单词可收割为精准、
            <strong style={{ color: 'var(--danger-text)' }}>{countText(advice?.negateCount)} 个</strong>
            高花费零转化词建议否定。 写操作将生成变更计划，经审批后执行（可回滚）。
          </span>
        }
        action={
          <Button
            size="small"
            type="primary"
            disabled={suggestions.length === 0}
            onClick={() => toast.info('将为选中建议生成变更计划，走审批范式（T36 后续接线）')}
          >
            生成变更计划
          </Button>
        }
      />

      <Card
        size="small"
        title="搜索词表现"
        extra={<Segmented<TermSegment> options={SEGMENTS} value={segment} onChange={setSegment} />}
      >
        <div data-testid="ppc-table">
          <Table<AdSearchTerm>
            rowKey="id"
            columns={columns}
            dataSource={page.dataSource}
            loading={page.loading}
            pagination={page.pagination}
            footer={page.footer}
            onRow={(term) => ({ onContextMenu: (event) => rowMenu.open(event, term) })}
            locale={page.locale}
            size="middle"
          />
        </div>
        {rowMenu.menu}
      </Card>
    </div>
  );
}
