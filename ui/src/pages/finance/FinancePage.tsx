// The shape shared by the inventory, returns, reimbursement and tax pages:
// a head with the store choice, a row of figure cards, a table and its row menu.
import { Select, Table, Tag, Typography } from 'antd';
import type { ColumnsType } from 'antd/es/table';
import { Copy, ExternalLink, Send } from 'lucide-react';
import { useCallback, type ReactNode } from 'react';
import { openProductPage } from '../../components/ExternalLink';
import { useRowContextMenu, type RowMenuItem } from '../../components/RowContextMenu';
import { StatCard } from '../../components/StatCard';
import { copyText } from '../../lib/copy';
import { storeChoices } from '../../lib/stores';
import { useTablePage } from '../../lib/useTablePage';
import type { StoreScope } from '../../lib/useStoreScope';
import type { Store } from '../../services/api';
import type { MenuKey, TagView } from './common';

export const TONE_COLORS = {
  danger: 'var(--danger-text)',
  warning: 'var(--warning-text)',
  success: 'var(--success-text)',
  accent: 'var(--accent-text)',
  muted: 'var(--text-muted)',
} as const;

export type Tone = keyof typeof TONE_COLORS;

export function toneColor(tone: Tone | undefined): string | undefined {
  return tone ? TONE_COLORS[tone] : undefined;
}

export function ViewTag({ view }: { view: TagView }) {
  return <Tag color={view.color}>{view.text}</Tag>;
}

export interface FigureCard {
  title: string;
  value: ReactNode;
  tone?: Tone;
  // The figure is not known yet.
  pending?: boolean;
}

interface FinancePageProps {
  testId: string;
  title: string;
  subtitle: string;
  scope: StoreScope;
  storeWidth: number;
  // Controls after the store select.
  actions?: ReactNode;
  cards: readonly FigureCard[];
  children: ReactNode;
}

export function FinancePage({ testId, title, subtitle, scope, storeWidth, actions, cards, children }: FinancePageProps) {
  return (
    <div className="flex flex-col gap-4" data-testid={testId}>
      <div className="flex items-start justify-between gap-4">
        <div>
          <Typography.Title level={3} style={{ margin: 0 }}>
            {title}
          </Typography.Title>
          <div className="mt-1" style={{ color: 'var(--text-secondary)' }}>
            {subtitle}
          </div>
        </div>
        <div className="flex shrink-0 items-center gap-2">
          <Select
            id="finance-store"
            style={{ minWidth: storeWidth }}
            value={scope.choice}
            onChange={scope.setChoice}
            options={storeChoices(scope.stores)}
            popupMatchSelectWidth={false}
          />
          {actions}
        </div>
      </div>
      <div className="grid grid-cols-4 gap-4">
        {cards.map((card) => (
          <StatCard
            key={card.title}
            title={card.title}
            testId="figure-value"
            color={toneColor(card.tone)}
            pending={card.pending}
          >
            {card.value}
          </StatCard>
        ))}
      </div>
      {children}
    </div>
  );
}

interface FinanceTableProps<T> {
  testId: string;
  rowKey: keyof T & string;
  columns: ColumnsType<T>;
  // Undefined until the list is known.
  data: readonly T[] | undefined;
  // A reload is under way.
  loading: boolean;
  // Rows a page with the total text; no paging when absent.
  paging?: { pageSize: number; total: (count: number) => string };
  // The list's choices (store, search, filters): the first page again when they change.
  resetKey?: string;
  // The first rows of a large answer while it arrives, already in the table's order.
  early?: readonly T[];
  emptyText: string;
  // Rows drawn as losses.
  lossRow?: (record: T) => boolean;
  onContextMenu?: (event: React.MouseEvent, record: T) => void;
}

// An unpaged table draws every row up to this many; a longer one is drawn a
// page at a time (every row stays reachable through the pager).
const DRAW_ALL_UP_TO = 100;
const LONG_TABLE_PAGE_SIZE = 20;

export function FinanceTable<T extends object>(props: FinanceTableProps<T>) {
  const { paging, onContextMenu, lossRow, data } = props;
  const paged = paging !== undefined || (data?.length ?? 0) > DRAW_ALL_UP_TO;
  const page = useTablePage(data, {
    pageSize: paging?.pageSize ?? LONG_TABLE_PAGE_SIZE,
    total: paging?.total,
    resetKey: props.resetKey,
    early: props.early,
    loading: props.loading,
    emptyText: props.emptyText,
  });
  return (
    <Table<T>
      data-testid={props.testId}
      rowKey={props.rowKey}
      columns={props.columns}
      dataSource={paged || !data ? page.dataSource : (data as T[])}
      loading={page.loading}
      size="middle"
      pagination={paged ? page.pagination : false}
      footer={page.footer}
      rowClassName={(record) => (lossRow?.(record) ? 'ov-loss-row' : '')}
      onRow={onContextMenu ? (record) => ({ onContextMenu: (event) => onContextMenu(event, record) }) : undefined}
      locale={page.locale}
    />
  );
}

// "SKU" over "ASIN" in one cell.
export function SkuAsin({ sku, asin }: { sku: string; asin: string }) {
  return (
    <div>
      <div style={{ fontWeight: 500 }}>{sku}</div>
      <div className="text-xs" style={{ color: 'var(--text-secondary)' }}>
        {asin}
      </div>
    </div>
  );
}

interface MenuRecord {
  storeId?: string;
  sku?: string | null;
  asin?: string | null;
}

const MENU_ITEMS: Record<Exclude<MenuKey, 'divider'>, { label: string; icon: ReactNode }> = {
  file: { label: '提交索赔', icon: <Send size={14} /> },
  'copy-sku': { label: '复制 SKU', icon: <Copy size={14} /> },
  'copy-asin': { label: '复制 ASIN', icon: <Copy size={14} /> },
  open: { label: '在亚马逊查看', icon: <ExternalLink size={14} /> },
};

// The row menu of a record with a SKU and an ASIN: copy either, open the
// product on its store's storefront, and (for claims) submit.
export function useRecordMenu<T extends MenuRecord>(
  stores: readonly Store[],
  keysOf: (record: T) => MenuKey[],
  onFile?: (record: T) => void,
) {
  const items = useCallback(
    (record: T): RowMenuItem[] =>
      keysOf(record).map((key, index) =>
        key === 'divider' ? { type: 'divider', key: `divider-${index}` } : { key, ...MENU_ITEMS[key] },
      ),
    [keysOf],
  );
  return useRowContextMenu<T>(items, (key, record) => {
    if (key === 'file') onFile?.(record);
    else if (key === 'copy-sku' && record.sku) void copyText(record.sku, 'SKU');
    else if (key === 'copy-asin' && record.asin) void copyText(record.asin, 'ASIN');
    else if (key === 'open' && record.asin) {
      openProductPage(record.asin, record.storeId, stores);
    }
  });
}
