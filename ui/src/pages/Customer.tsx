import { Button, Card, Empty, Rate, Select, Table, Tabs, Tag, Typography } from 'antd';
import type { ColumnsType } from 'antd/es/table';
import { Ban, CircleCheck, Copy, ExternalLink, Plus, Reply, ShieldCheck } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent as ReactMouseEvent, type ReactNode } from 'react';
import { openProductPage } from '../components/ExternalLink';
import { followRowAction } from '../components/focus';
import { useRowContextMenu, type RowMenuItem } from '../components/RowContextMenu';
import { StatCard } from '../components/StatCard';
import { useDialogSlot } from '../components/useDialogSlot';
import { copyText } from '../lib/copy';
import { storeChoices } from '../lib/stores';
import { toast } from '../lib/toast';
import { useAction } from '../lib/useAction';
import { grouped } from '../lib/format';
import { useReload, type LoadOptions } from '../lib/useReload';
import { useTablePage, WIDE_TABLE } from '../lib/useTablePage';
import {
  customerApi,
  storeApi,
  type BuyerMessage,
  type CustomerStats,
  type ReviewAlert,
  type ReviewStatus,
  type Store,
} from '../services/api';
import {
  isSent,
  messageMenu,
  messageStatusTag,
  reviewCopyText,
  reviewMenu,
  reviewProduct,
  reviewStatusTag,
  type MenuEntry,
} from './customer/logic';
import { MessageDialog, ReviewDialog } from './customer/RecordDialogs';
import { ReplyDialog } from './customer/ReplyDialog';

const ZERO_STATS: CustomerStats = { negativeReviews: 0, pendingMessages: 0, repliedMessages: 0 };
const NO_DATA: [ReviewAlert[], BuyerMessage[], CustomerStats] = [[], [], ZERO_STATS];
const PAGE_SIZE = 10;

const MENU_ICONS: Record<string, ReactNode> = {
  handle: <CircleCheck size={14} />,
  ignore: <Ban size={14} />,
  'copy-review': <Copy size={14} />,
  'copy-asin': <Copy size={14} />,
  'open-amazon': <ExternalLink size={14} />,
  reply: <Reply size={14} />,
  'copy-order': <Copy size={14} />,
};

function withIcons(entries: MenuEntry[]): RowMenuItem[] {
  return entries.map((entry) => ('key' in entry ? { ...entry, icon: MENU_ICONS[entry.key] } : entry));
}

function TwoLines({ top, bottom }: { top: ReactNode; bottom: ReactNode }) {
  return (
    <div style={{ maxWidth: 420 }}>
      {top}
      <div className="truncate" style={{ color: 'var(--text-secondary)' }}>
        {bottom}
      </div>
    </div>
  );
}

// A tab of one kind of record: its add button over its paged table.
function RecordTab<T extends { id: string }>(props: {
  addText: string;
  onAdd: () => void;
  testId: string;
  columns: ColumnsType<T>;
  page: ReturnType<typeof useTablePage<T>>;
  onContextMenu: (event: ReactMouseEvent, record: T) => void;
}) {
  const { page } = props;
  return (
    <div className="flex flex-col gap-2">
      <div className="flex justify-end">
        <Button size="small" icon={<Plus size={14} />} onClick={props.onAdd}>
          {props.addText}
        </Button>
      </div>
      <Table<T>
        data-testid={props.testId}
        rowKey="id"
        size="middle"
        columns={props.columns}
        dataSource={page.dataSource}
        loading={page.loading}
        pagination={page.pagination}
        footer={page.footer}
        onRow={(record) => ({ onContextMenu: (event) => props.onContextMenu(event, record) })}
        locale={page.locale}
        scroll={WIDE_TABLE}
      />
    </div>
  );
}

function headAndBody(head: string | null, body: string | null): ReactNode {
  if (!head && !body) return '—';
  return <TwoLines top={head ? <div style={{ fontWeight: 500 }}>{head}</div> : null} bottom={body} />;
}

export default function Customer() {
  const [stores, setStores] = useState<Store[]>([]);
  const [storesLoaded, setStoresLoaded] = useState(false);
  const [storeId, setStoreId] = useState<string>();
  const [replying, setReplying] = useState<BuyerMessage | null>(null);
  const messageDialog = useDialogSlot();
  const reviewDialog = useDialogSlot();

  useEffect(() => {
    storeApi
      .list()
      .then((list) => {
        setStores(list);
        setStoreId((current) => current ?? list[0]?.id);
      })
      .catch(toast.failure)
      .finally(() => setStoresLoaded(true));
  }, []);

  const {
    data: [reviews, messages, stats],
    settled,
    loading,
    early,
    reload,
  } = useReload<[ReviewAlert[], BuyerMessage[], CustomerStats], ReviewAlert>(
    NO_DATA,
    useMemo(
      () =>
        storeId
          ? (arriving: LoadOptions<ReviewAlert>) =>
              Promise.all([
                customerApi.listReviews(storeId, arriving),
                customerApi.listMessages(storeId, { quiet: true }),
                customerApi.stats(storeId, { quiet: true }),
              ])
          : undefined,
      [storeId],
    ),
    { earlyCount: PAGE_SIZE },
  );
  // Without any store there is nothing to load: the lists are known to be empty.
  const known = settled || (storesLoaded && !storeId);
  const reviewPage = useTablePage(known ? reviews : undefined, {
    pageSize: PAGE_SIZE,
    resetKey: storeId,
    // The command's order (lowest rating, then newest) is the table's.
    early,
    loading,
    emptyText: (
      <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="暂无差评，接入评价同步后自动汇入（待 T44），或手动录入演示" />
    ),
  });
  const messagePage = useTablePage(known ? messages : undefined, {
    pageSize: PAGE_SIZE,
    resetKey: storeId,
    loading,
    emptyText: (
      <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="暂无买家消息，接入 SP-API 消息同步后汇入（待 T44），或手动录入演示" />
    ),
  });

  const reviewStatus = useAction((review: ReviewAlert, status: ReviewStatus) =>
    customerApi.setReviewStatus(review.id, status).then(() => reload()),
  );
  // The card around the tables stays while they reload after a review changes.
  const tablesCard = useRef<HTMLDivElement>(null);
  const setReviewStatus = (review: ReviewAlert, status: ReviewStatus, trigger?: HTMLElement) =>
    followRowAction(trigger ?? null, tablesCard.current, reviewStatus.run(review, status));

  const openOnAmazon = (asin: string, recordStoreId: string) => {
    openProductPage(asin, recordStoreId, stores);
  };

  const reviewRowMenu = useRowContextMenu<ReviewAlert>(
    useCallback((review: ReviewAlert) => withIcons(reviewMenu(review)), []),
    (key, review) => {
      if (key === 'handle') setReviewStatus(review, 'handled');
      else if (key === 'ignore') setReviewStatus(review, 'ignored');
      else if (key === 'copy-review') void copyText(reviewCopyText(review), '评价');
      else if (key === 'copy-asin' && review.asin) void copyText(review.asin, 'ASIN');
      else if (key === 'open-amazon' && review.asin) openOnAmazon(review.asin, review.storeId);
    },
  );

  const messageRowMenu = useRowContextMenu<BuyerMessage>(
    useCallback((message: BuyerMessage) => withIcons(messageMenu(message)), []),
    (key, message) => {
      if (key === 'reply') setReplying(message);
      else if (key === 'copy-order' && message.orderId) void copyText(message.orderId, '订单号');
    },
  );

  const reviewColumns: ColumnsType<ReviewAlert> = [
    { title: '商品', key: 'product', render: (_, review) => <span className="text-xs">{reviewProduct(review)}</span> },
    {
      title: '评分',
      dataIndex: 'rating',
      width: 130,
      // The stars stay on one line.
      render: (rating: number) => <Rate disabled value={rating} style={{ fontSize: 13, whiteSpace: 'nowrap' }} />,
    },
    { title: '评价内容', key: 'content', render: (_, review) => headAndBody(review.title, review.body) },
    { title: '评价人', dataIndex: 'reviewer', render: (reviewer: string | null) => reviewer || '—' },
    { title: '日期', dataIndex: 'reviewDate', render: (date: string | null) => date || '—' },
    // Kept in view beside the actions while a narrow window scrolls the table
    // sideways: a handled or ignored review shows its state and no action.
    {
      title: '状态',
      dataIndex: 'status',
      fixed: 'right',
      render: (status: string) => {
        const tag = reviewStatusTag(status);
        return <Tag color={tag.color}>{tag.text}</Tag>;
      },
    },
    {
      title: '操作',
      key: 'actions',
      fixed: 'right',
      render: (_, review) =>
        review.status === 'new' ? (
          <span className="inline-flex gap-1">
            <Button size="small" onClick={(event) => setReviewStatus(review, 'handled', event.currentTarget)}>
              处理
            </Button>
            <Button size="small" type="text" onClick={(event) => setReviewStatus(review, 'ignored', event.currentTarget)}>
              忽略
            </Button>
          </span>
        ) : null,
    },
  ];

  const messageColumns: ColumnsType<BuyerMessage> = [
    {
      title: '买家 / 订单',
      key: 'buyer',
      render: (_, message) => (
        <div>
          <div>{message.buyer || '—'}</div>
          <div className="text-xs" style={{ color: 'var(--text-secondary)' }}>
            {message.orderId || '—'}
          </div>
        </div>
      ),
    },
    { title: '主题 / 内容', key: 'content', render: (_, message) => headAndBody(message.subject, message.body) },
    {
      title: '状态',
      dataIndex: 'status',
      render: (status: string) => {
        const tag = messageStatusTag(status);
        return <Tag color={tag.color}>{tag.text}</Tag>;
      },
    },
    { title: '收到', dataIndex: 'receivedAt', render: (date: string | null) => date || '—' },
    {
      title: '操作',
      key: 'actions',
      fixed: 'right',
      render: (_, message) => (
        <Button size="small" type="primary" icon={<Reply size={14} />} onClick={() => setReplying(message)}>
          {isSent(message) ? '查看' : '回复'}
        </Button>
      ),
    },
  ];

  const tabs = [
    {
      key: 'reviews',
      label: '差评告警',
      children: (
        <RecordTab<ReviewAlert>
          addText="录入差评"
          onAdd={() => reviewDialog.show(null)}
          testId="review-table"
          columns={reviewColumns}
          page={reviewPage}
          onContextMenu={reviewRowMenu.open}
        />
      ),
    },
    {
      key: 'messages',
      label: '买家消息',
      children: (
        <RecordTab<BuyerMessage>
          addText="录入消息"
          onAdd={() => messageDialog.show(null)}
          testId="message-table"
          columns={messageColumns}
          page={messagePage}
          onContextMenu={messageRowMenu.open}
        />
      ),
    },
  ];

  return (
    <div className="flex flex-col gap-4" data-testid="customer-page">
      <div className="flex items-start justify-between gap-4">
        <div>
          <Typography.Title level={3} style={{ margin: 0 }}>
            评价 &amp; 客服中枢
          </Typography.Title>
          <div className="mt-1" style={{ color: 'var(--text-secondary)' }}>
            跨店差评告警 + 买家消息统一收件箱 + AI 起草回复（人工确认后发送）
          </div>
        </div>
        <div className="flex items-center gap-3">
          <span className="inline-flex items-center gap-1 text-xs" style={{ color: 'var(--text-secondary)' }}>
            <ShieldCheck size={14} color="var(--success)" /> 买家 PII 本地脱敏
          </span>
          <Select
            id="customer-store"
            style={{ minWidth: 180 }}
            placeholder="选择店铺"
            value={storeId}
            onChange={setStoreId}
            options={storeChoices(stores, false)}
          />
        </div>
      </div>

      <div className="grid grid-cols-3 gap-4">
        <StatCard
          title="待处理差评"
          testId="customer-stat"
          color={stats.negativeReviews > 0 ? 'var(--danger-text)' : undefined}
          pending={!known}
        >
          {grouped(stats.negativeReviews, 0)}
        </StatCard>
        <StatCard
          title="待回复消息"
          testId="customer-stat"
          color={stats.pendingMessages > 0 ? 'var(--warning-text)' : undefined}
          pending={!known}
        >
          {grouped(stats.pendingMessages, 0)}
        </StatCard>
        <StatCard title="已回复消息" testId="customer-stat" pending={!known}>
          {grouped(stats.repliedMessages, 0)}
        </StatCard>
      </div>

      <Card ref={tablesCard} size="small">
        <Tabs items={tabs} />
        {reviewRowMenu.menu}
        {messageRowMenu.menu}
      </Card>

      <ReplyDialog message={replying} onClose={() => setReplying(null)} onSent={reload} />
      {messageDialog.render((_, dialog) => (
        <MessageDialog {...dialog} storeId={storeId} onSaved={reload} />
      ))}
      {reviewDialog.render((_, dialog) => (
        <ReviewDialog {...dialog} storeId={storeId} onSaved={reload} />
      ))}
    </div>
  );
}
