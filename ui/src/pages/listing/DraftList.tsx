import { Button, Empty, Tag } from 'antd';
import { Check, ClipboardCopy, Copy, FileInput, Send } from 'lucide-react';
import { useCallback, type ReactNode } from 'react';
import { usePagedRows } from '../../components/ListPager';
import { useRowContextMenu, type RowMenuItem } from '../../components/RowContextMenu';
import { copyText } from '../../lib/copy';
import type { ListingDraft } from '../../services/records/listing';
import { draftMenuKeys, statusTag, type DraftMenuKey } from './logic';

const MENU_ENTRIES: Record<DraftMenuKey, { label: string; icon: ReactNode }> = {
  load: { label: '载入到编辑区', icon: <FileInput size={14} /> },
  confirm: { label: '确认', icon: <Check size={14} /> },
  apply: { label: '应用到店铺草稿', icon: <Send size={14} /> },
  'copy-name': { label: '复制产品名', icon: <Copy size={14} /> },
  'copy-title': { label: '复制生成标题', icon: <ClipboardCopy size={14} /> },
};

interface DraftListProps {
  // The drafts to draw: all of them once known, the first ones while they arrive.
  drafts: readonly ListingDraft[];
  // The list is not fully known yet.
  loading: boolean;
  // Another store starts again at the first page.
  storeId: string | undefined;
  onLoad: (draft: ListingDraft) => void;
  onConfirm: (draft: ListingDraft) => void;
  onApply: (draft: ListingDraft) => void;
}

// Draft lines drawn at a time.
export const DRAFT_PAGE_SIZE = 20;

// The saved drafts of the selected store, newest change first.
export function DraftList({ drafts, loading, storeId, onLoad, onConfirm, onApply }: DraftListProps) {
  const { rows, pager } = usePagedRows(drafts, DRAFT_PAGE_SIZE, undefined, storeId ?? '');
  const menu = useRowContextMenu<ListingDraft>(
    useCallback(
      (draft: ListingDraft): RowMenuItem[] =>
        draftMenuKeys(draft).map((key, position) =>
          key === null ? { type: 'divider', key: `divider-${position}` } : { key, ...MENU_ENTRIES[key] },
        ),
      [],
    ),
    (key, draft) => {
      if (key === 'load') onLoad(draft);
      else if (key === 'confirm') onConfirm(draft);
      else if (key === 'apply') onApply(draft);
      else if (key === 'copy-name') void copyText(draft.productName, '产品名');
      else if (key === 'copy-title' && draft.genTitle) void copyText(draft.genTitle, '标题');
    },
  );

  const loadingLine = (
    <div className="py-6 text-center" style={{ color: 'var(--text-secondary)' }}>
      加载中…
    </div>
  );
  if (drafts.length === 0) {
    // The empty text only once the list is known to be empty.
    if (loading) return loadingLine;
    return <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="暂无草稿，填写上方产品信息并保存草稿" />;
  }

  return (
    <div className="flex flex-col" data-testid="draft-list">
      {rows.map((draft) => {
        const tag = statusTag(draft.status);
        return (
          <div
            key={draft.id}
            data-testid="draft-item"
            className="flex items-center justify-between gap-3 py-2"
            style={{ borderBottom: '1px solid var(--border-secondary)' }}
            onContextMenu={(event) => menu.open(event, draft)}
          >
            <div className="min-w-0">
              <div className="truncate">
                <span style={{ fontWeight: 500 }}>{draft.productName}</span>{' '}
                <span className="text-xs" style={{ color: 'var(--text-secondary)' }}>
                  {draft.targetLocale}
                </span>
              </div>
              <div className="text-xs" style={{ color: 'var(--text-muted)' }}>
                {draft.updatedAt}
              </div>
            </div>
            <div className="flex shrink-0 items-center gap-1">
              <Tag color={tag.tone}>{tag.text}</Tag>
              <Button size="small" type="link" onClick={() => onLoad(draft)}>
                载入
              </Button>
              {draft.status === 'generated' && (
                <Button size="small" type="link" onClick={() => onConfirm(draft)}>
                  确认
                </Button>
              )}
              {draft.status === 'confirmed' && (
                <Button size="small" type="link" onClick={() => onApply(draft)}>
                  应用
                </Button>
              )}
            </div>
          </div>
        );
      })}
      {loading ? loadingLine : pager}
      {menu.menu}
    </div>
  );
}
