import { Button, Card, Empty, Segmented, Select, Skeleton, Tag, Typography } from 'antd';
import {
  BadgeDollarSign,
  Clock,
  Copy,
  ExternalLink,
  EyeOff,
  FolderOpen,
  HeartPulse,
  Settings2,
  TrendingDown,
  Users,
  type LucideIcon,
} from 'lucide-react';
import { useCallback, useRef, useState, type ReactNode } from 'react';
import { usePagedRows } from '../components/ListPager';
import { openProductPage } from '../components/ExternalLink';
import { followRowAction } from '../components/focus';
import { LinkButton } from '../components/LinkButton';
import { useRowContextMenu, type RowMenuItem } from '../components/RowContextMenu';
import { copyText } from '../lib/copy';
import { storeChoices } from '../lib/stores';
import { toast } from '../lib/toast';
import { useAction } from '../lib/useAction';
import { grouped } from '../lib/format';
import { useReload, type LoadOptions } from '../lib/useReload';
import { useSliced } from '../lib/useSliced';
import { useStoreScope } from '../lib/useStoreScope';
import { monitorApi, type MonitorAlert } from '../services/api';
import {
  ALERT_TYPES,
  STATUS_FILTERS,
  alertMenu,
  alertStatusText,
  alertSubline,
  alertTypeView,
  countByTypeTask,
  isOpen,
  listArgs,
  severityView,
  type AlertType,
  type StatusFilter,
  type Tone,
} from './monitor/logic';

const TYPE_ICONS: Record<AlertType, LucideIcon> = {
  hijack: Users,
  account_health: HeartPulse,
  suppressed: EyeOff,
  competitor: TrendingDown,
  price: BadgeDollarSign,
};

const TONE_COLORS: Record<Tone, string> = {
  danger: 'var(--danger-text)',
  warning: 'var(--warning-text)',
  accent: 'var(--accent-text)',
};

const MENU_ICONS: Record<string, ReactNode> = {
  'open-case': <FolderOpen size={14} />,
  'copy-title': <Copy size={14} />,
  'copy-asin': <Copy size={14} />,
  'open-amazon': <ExternalLink size={14} />,
};

// Alert lines drawn at a time: a store can hold tens of thousands of alerts.
const PAGE_SIZE = 20;
const NO_ALERTS: MonitorAlert[] = [];

function TypeIcon({ type, size }: { type: AlertType; size: number }) {
  const Icon = TYPE_ICONS[type];
  return <Icon size={size} color={TONE_COLORS[alertTypeView(type).tone]} />;
}

export default function Monitor() {
  const { stores, storesLoaded, choice, setChoice } = useStoreScope();
  const [filter, setFilter] = useState<StatusFilter>('all');
  const {
    data: alerts,
    settled,
    loading,
    early,
    reload,
  } = useReload<MonitorAlert[], MonitorAlert>(
    NO_ALERTS,
    useCallback(
      (arriving: LoadOptions<MonitorAlert>) => {
        const { storeId, status } = listArgs(choice, filter);
        return monitorApi.listAlerts(storeId, status, arriving);
      },
      [choice, filter],
    ),
    { earlyCount: PAGE_SIZE },
  );

  // The counts over the whole answer run in slices and are kept per answer.
  const counts = useSliced(settled ? alerts : undefined, 'counts', countByTypeTask);
  // While a list loads only its first lines are drawn as they arrive (the
  // command's order, newest first, is the list's); the whole list once known.
  // Lines name their stores: they wait for the store list.
  const drawn = !storesLoaded ? NO_ALERTS : loading ? early : settled ? alerts : NO_ALERTS;
  // Another store or filter starts again at the first page.
  const { rows: shown, pager } = usePagedRows(drawn, PAGE_SIZE, 'alert-pager', JSON.stringify([choice, filter]));

  const caseOpening = useAction((alert: MonitorAlert) => monitorApi.openCase(alert.id).then(() => reload()), {
    success: '已开案，进入案件处理流',
  });
  // The card around the list stays while the list reloads after a case is opened.
  const listCard = useRef<HTMLDivElement>(null);
  const openCase = (alert: MonitorAlert, trigger?: HTMLElement) =>
    followRowAction(trigger ?? null, listCard.current, caseOpening.run(alert));

  const rowMenu = useRowContextMenu<MonitorAlert>(
    useCallback(
      (alert: MonitorAlert): RowMenuItem[] =>
        alertMenu(alert).map((entry) => ('key' in entry ? { ...entry, icon: MENU_ICONS[entry.key] } : entry)),
      [],
    ),
    (key, alert) => {
      if (key === 'open-case') openCase(alert);
      else if (key === 'copy-title') void copyText(alert.title, '标题');
      else if (key === 'copy-asin' && alert.asin) void copyText(alert.asin, 'ASIN');
      else if (key === 'open-amazon' && alert.asin)
        openProductPage(alert.asin, alert.storeId, stores);
    },
  );

  const loadingLine = (
    <div className="py-8 text-center" style={{ color: 'var(--text-secondary)' }} aria-busy="true">
      加载中…
    </div>
  );
  let body: ReactNode;
  if ((loading || !settled || !storesLoaded) && shown.length === 0) {
    body = loadingLine;
  } else if (drawn.length === 0) {
    body = <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="暂无告警，本地定时巡检接入后自动产出（待 T44）" />;
  } else {
    body = (
      <div className="flex flex-col" data-testid="alert-list">
        {shown.map((alert) => {
          const type = alertTypeView(alert.alertType);
          const severity = severityView(alert.severity);
          return (
            <div
              key={alert.id}
              data-testid="alert-item"
              data-row-key={alert.id}
              className="flex items-center gap-3 py-3"
              style={{ borderBottom: '1px solid var(--border-secondary)' }}
              onContextMenu={(event) => rowMenu.open(event, alert)}
            >
              <span
                className="inline-flex shrink-0 items-center justify-center rounded-md"
                style={{ width: 32, height: 32, background: 'var(--bg-tertiary)' }}
              >
                <TypeIcon type={type.type} size={16} />
              </span>
              <div className="min-w-0 flex-1">
                <div style={{ fontWeight: 500 }}>{alert.title}</div>
                <div className="truncate text-xs" style={{ color: 'var(--text-secondary)' }}>
                  {alertSubline(alert, stores)}
                </div>
              </div>
              <Tag color={severity.color}>{severity.text}</Tag>
              {isOpen(alert) ? (
                <LinkButton onClick={(event) => openCase(alert, event.currentTarget)}>处理</LinkButton>
              ) : (
                <Tag>{alertStatusText(alert.status)}</Tag>
              )}
            </div>
          );
        })}
        {loading ? loadingLine : pager}
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-4" data-testid="monitor-page">
      <div className="flex items-start justify-between gap-4">
        <div>
          <Typography.Title level={3} style={{ margin: 0 }}>
            监控雷达
          </Typography.Title>
          <div className="mt-1" style={{ color: 'var(--text-secondary)' }}>
            跨店监控跟卖 / 价格 / BSR / Listing 压制 / 账户健康 · 桌面端本地定时，零云成本
          </div>
        </div>
        <div className="flex items-center gap-3">
          <span className="inline-flex items-center gap-1 text-xs" style={{ color: 'var(--text-secondary)' }}>
            <Clock size={14} /> 本地定时巡检（待 T44 调度）
          </span>
          <Button icon={<Settings2 size={14} />} onClick={() => toast.info('监控规则配置后续开放')}>
            监控规则
          </Button>
        </div>
      </div>

      <div className="grid grid-cols-5 gap-4">
        {ALERT_TYPES.map((view) => (
          <Card size="small" key={view.type} data-testid="alert-type-card">
            <div className="flex items-center gap-2" style={{ color: 'var(--text-secondary)' }}>
              <TypeIcon type={view.type} size={16} />
              <span>{view.label}</span>
            </div>
            <div className="mt-2" data-testid="alert-type-count" style={{ fontSize: 24, fontWeight: 600 }}>
              {counts ? grouped(counts[view.type], 0) : <Skeleton.Input active size="small" style={{ width: 64, minWidth: 64 }} />}
            </div>
          </Card>
        ))}
      </div>

      <Card
        ref={listCard}
        size="small"
        title="实时告警"
        extra={
          <div className="flex items-center gap-2">
            <Segmented<StatusFilter> size="small" value={filter} onChange={setFilter} options={STATUS_FILTERS} />
            <Select
              id="monitor-store"
              size="small"
              style={{ minWidth: 140 }}
              value={choice}
              onChange={setChoice}
              options={storeChoices(stores)}
            />
          </div>
        }
      >
        {body}
        {rowMenu.menu}
      </Card>
    </div>
  );
}
