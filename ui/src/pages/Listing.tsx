import { Button, Card, Form, Input, Select, Typography } from 'antd';
import { Info, KeyRound, PackageSearch, Sparkles } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { storeChoices } from '../lib/stores';
import { toast } from '../lib/toast';
import { useAction } from '../lib/useAction';
import { useReload, type LoadOptions } from '../lib/useReload';
import {
  listingApi,
  storeApi,
  type ComplianceInput,
  type ListingDraft,
  type ListingDraftInput,
  type Store,
} from '../services/api';
import { errorMessage } from '../services/errors';
import { ComplianceChecks } from './listing/ComplianceChecks';
import { DRAFT_PAGE_SIZE, DraftList } from './listing/DraftList';
import {
  clearedEditor,
  complianceInput,
  draftInput,
  editorAfterGeneration,
  editorFromDraft,
  emptyEditor,
  nothingToCheck,
  siteName,
  submitBlocker,
  TARGET_SITES,
  TITLE_LIMIT,
  titleLength,
  type ListingEditor,
} from './listing/logic';

const NO_DRAFTS: ListingDraft[] = [];

const BULLETS_PLACEHOLDER = '12H HOT & 24H COLD — Double-wall vacuum insulation...\nFOOD-GRADE 304 STEEL — ...';
const SELLING_POINTS_PLACEHOLDER = '12 小时保温 / 24 小时保冷\n食品级 304 不锈钢，无异味\n防漏防滑底';

function TitleCounter({ title }: { title: string }) {
  const length = titleLength(title);
  const within = length <= TITLE_LIMIT;
  return (
    <span
      data-testid="title-counter"
      data-within={within}
      className="text-xs"
      style={{ color: within ? 'var(--text-secondary)' : 'var(--danger-text)' }}
    >
      {length} / {TITLE_LIMIT} 字符 <span style={{ color: within ? 'var(--success-text)' : 'var(--danger-text)' }}>{within ? '✓' : '✗'}</span>
    </span>
  );
}

export default function Listing() {
  const [stores, setStores] = useState<Store[]>([]);
  const [storesLoaded, setStoresLoaded] = useState(false);
  const [editor, setEditor] = useState<ListingEditor>(emptyEditor);

  const storeId = editor.storeId;
  const update = (patch: Partial<ListingEditor>) => setEditor((prev) => ({ ...prev, ...patch }));

  useEffect(() => {
    storeApi
      .list()
      .then((list) => {
        setStores(list);
        if (list.length > 0) setEditor((prev) => ({ ...prev, storeId: prev.storeId ?? list[0].id }));
      })
      .catch(toast.failure)
      .finally(() => setStoresLoaded(true));
  }, []);

  const {
    data: drafts,
    settled,
    loading,
    early,
    reload: loadDrafts,
  } = useReload<ListingDraft[], ListingDraft>(
    NO_DRAFTS,
    useMemo(
      () => (storeId ? (arriving: LoadOptions<ListingDraft>) => listingApi.list(storeId, arriving) : undefined),
      [storeId],
    ),
    { earlyCount: DRAFT_PAGE_SIZE },
  );
  // Without any store there is nothing to load: the list is known to be empty.
  const draftsKnown = settled || (storesLoaded && !storeId);
  const drawingEarly = loading && early.length > 0;

  const generation = useAction(
    async (input: ListingDraftInput) => {
      const draft = await listingApi.generate(input, { quiet: true });
      setEditor((prev) => editorAfterGeneration(prev, draft));
    },
    {
      success: '已生成，请人工确认后再应用',
      // A generation failure is a warning of this page's own.
      failure: (error) => toast.warning(errorMessage(error)),
    },
  );
  const compliance = useAction(async (input: ComplianceInput) => {
    const result = await listingApi.checkCompliance(input);
    update({ compliance: result });
  });
  const saveDraft = useAction(
    async (input: ListingDraftInput) => {
      const id = await listingApi.save(input);
      update({ draftId: id });
      loadDrafts();
    },
    { success: '草稿已保存' },
  );
  const confirm = useAction((draft: ListingDraft) => listingApi.confirm(draft.id).then(() => loadDrafts()), {
    success: '已确认，可应用到店铺草稿',
  });
  const apply = useAction((draft: ListingDraft) => listingApi.apply(draft.id).then(() => loadDrafts()), {
    success: '已应用到店铺草稿',
  });

  const generate = () => {
    const blocker = submitBlocker(editor);
    if (blocker) {
      toast.warning(blocker);
      return;
    }
    void generation.run(draftInput(editor));
  };

  const check = () => {
    if (nothingToCheck(editor)) {
      toast.info('请先填写标题 / 五点描述再校验');
      return;
    }
    void compliance.run(complianceInput(editor));
  };

  const save = () => {
    const blocker = submitBlocker(editor);
    if (blocker) {
      toast.warning(blocker);
      return;
    }
    void saveDraft.run(draftInput(editor));
  };

  return (
    <div className="flex flex-col gap-4" data-testid="listing-page">
      <div className="flex items-start justify-between gap-4">
        <div>
          <Typography.Title level={3} style={{ margin: 0 }}>
            AI Listing 工厂
          </Typography.Title>
          <div className="mt-1" style={{ color: 'var(--text-secondary)' }}>
            输入产品信息 / 竞品 ASIN → 一键生成母语级优化 Listing + 合规校验，人工确认后应用
          </div>
        </div>
        <span className="inline-flex items-center gap-1 text-xs" style={{ color: 'var(--text-secondary)' }}>
          <KeyRound size={14} /> 自带 LLM Key · 本地直连 · 前端不碰明文
        </span>
      </div>

      <div className="grid grid-cols-2 gap-4">
        <Card
          size="small"
          title={
            <span className="inline-flex items-center gap-1">
              <PackageSearch size={14} /> 产品输入
            </span>
          }
        >
          <Form layout="vertical" component="div">
            <Form.Item label="产品名称" htmlFor="listing-product-name">
              <Input
                id="listing-product-name"
                placeholder="不锈钢真空保温水杯 600ml"
                value={editor.productName}
                onChange={(event) => update({ productName: event.target.value })}
              />
            </Form.Item>
            <div className="grid grid-cols-2 gap-3">
              <Form.Item label="目标站点" htmlFor="listing-locale">
                <Select
                  id="listing-locale"
                  value={editor.targetLocale}
                  onChange={(targetLocale: string) => update({ targetLocale })}
                  options={TARGET_SITES.map(({ value, label }) => ({ value, label }))}
                />
              </Form.Item>
              <Form.Item label="应用到店铺" htmlFor="listing-store">
                <Select
                  id="listing-store"
                  placeholder="选择店铺"
                  value={editor.storeId}
                  onChange={(next: string) => update({ storeId: next })}
                  options={storeChoices(stores, false)}
                  popupMatchSelectWidth={false}
                />
              </Form.Item>
            </div>
            <Form.Item label="竞品参考 ASIN（可选，逗号分隔）" htmlFor="listing-asins">
              <Input
                id="listing-asins"
                placeholder="B08X9K2L, B07QM2RT"
                value={editor.competitorAsins}
                onChange={(event) => update({ competitorAsins: event.target.value })}
              />
            </Form.Item>
            <Form.Item label="核心卖点（每行一条）" htmlFor="listing-selling-points">
              <Input.TextArea
                id="listing-selling-points"
                rows={3}
                placeholder={SELLING_POINTS_PLACEHOLDER}
                value={editor.sellingPoints}
                onChange={(event) => update({ sellingPoints: event.target.value })}
              />
            </Form.Item>
            <Form.Item label="必埋核心关键词（逗号分隔）" htmlFor="listing-keywords">
              <Input
                id="listing-keywords"
                placeholder="water bottle, insulated, stainless steel, leak proof"
                value={editor.targetKeywords}
                onChange={(event) => update({ targetKeywords: event.target.value })}
              />
            </Form.Item>
            <div className="flex gap-2">
              <Button type="primary" icon={<Sparkles size={14} />} loading={generation.busy} onClick={generate}>
                生成优化 Listing
              </Button>
              <Button onClick={() => setEditor((prev) => clearedEditor(prev))}>清空</Button>
            </div>
          </Form>
        </Card>

        <Card
          size="small"
          title={
            <span className="inline-flex items-center gap-1">
              <span className="inline-flex items-center gap-1">
                <Sparkles size={14} /> 生成结果
              </span>
              <span className="text-xs font-normal" style={{ color: 'var(--text-secondary)' }} data-testid="listing-site">
                · {siteName(editor.targetLocale)}
              </span>
            </span>
          }
          extra={
            <Button size="small" loading={compliance.busy} onClick={check}>
              合规校验
            </Button>
          }
        >
          <Form layout="vertical" component="div">
            <Form.Item
              label={
                <span className="flex w-full items-center justify-between gap-2">
                  <span>标题 Title</span>
                  <TitleCounter title={editor.genTitle} />
                </span>
              }
              htmlFor="listing-title"
            >
              <Input.TextArea
                id="listing-title"
                rows={2}
                placeholder="AI 生成或手动填写标题"
                value={editor.genTitle}
                onChange={(event) => update({ genTitle: event.target.value })}
              />
            </Form.Item>
            <Form.Item label="五点描述 Bullet Points（每行一条）" htmlFor="listing-bullets">
              <Input.TextArea
                id="listing-bullets"
                rows={4}
                placeholder={BULLETS_PLACEHOLDER}
                value={editor.genBullets}
                onChange={(event) => update({ genBullets: event.target.value })}
              />
            </Form.Item>
            <div className="grid grid-cols-2 gap-3">
              <Form.Item label="后台 Search Terms" htmlFor="listing-search-terms">
                <Input.TextArea
                  id="listing-search-terms"
                  rows={3}
                  placeholder="thermos flask, metal water bottle, cold cup"
                  value={editor.genSearchTerms}
                  onChange={(event) => update({ genSearchTerms: event.target.value })}
                />
              </Form.Item>
              <Form.Item label="合规校验">
                <ComplianceChecks result={editor.compliance} />
              </Form.Item>
            </div>
            <Button type="primary" loading={saveDraft.busy} onClick={save}>
              保存草稿
            </Button>
            <div className="mt-3 flex items-start gap-1 text-xs" style={{ color: 'var(--text-muted)' }}>
              <Info size={12} className="mt-0.5 shrink-0" />
              <span> AI 一键生成需先在「设置 → 模型配置」添加对话模型并设为默认（本地直连、自带 Key）； 合规校验 + 存草稿始终可用</span>
            </div>
          </Form>
        </Card>
      </div>

      <Card size="small" title="我的草稿">
        <DraftList
          // The command's order (latest change first) is the list's: while it
          // arrives its first lines are drawn, else the list known so far.
          drafts={drawingEarly || !draftsKnown ? early : drafts}
          loading={drawingEarly || !draftsKnown}
          storeId={storeId}
          onLoad={(draft) => setEditor((prev) => editorFromDraft(prev, draft))}
          onConfirm={(draft) => void confirm.run(draft)}
          onApply={(draft) => void apply.run(draft)}
        />
      </Card>
    </div>
  );
}
