// Editor state, command inputs and views of the listing factory, free of React.
import type {
  ComplianceCheck,
  ComplianceInput,
  ComplianceResult,
  ListingDraft,
  ListingDraftInput,
} from '../../services/records/listing';

export interface TargetSite {
  value: string;
  label: string;
  site: string;
}

export const TARGET_SITES: TargetSite[] = [
  { value: 'en-US', label: '美国 US（英语）', site: '美国站' },
  { value: 'de-DE', label: '德国 DE（德语）', site: '德国站' },
  { value: 'ja-JP', label: '日本 JP（日语）', site: '日本站' },
  { value: 'en-GB', label: '英国 UK（英语）', site: '英国站' },
  { value: 'fr-FR', label: '法国 FR（法语）', site: '法国站' },
];

export const DEFAULT_LOCALE = 'en-US';

// The site name of a target locale; an unknown locale shows itself.
export function siteName(locale: string): string {
  return TARGET_SITES.find((site) => site.value === locale)?.site ?? locale;
}

export const TITLE_LIMIT = 200;

// Characters (code points) of the title without surrounding white space.
export function titleLength(title: string): number {
  return [...title.trim()].length;
}

export function titleWithinLimit(title: string): boolean {
  return titleLength(title) <= TITLE_LIMIT;
}

export type Tone = 'default' | 'blue' | 'cyan' | 'success';

const STATUS_TAGS: Record<string, { text: string; tone: Tone }> = {
  draft: { text: '草稿', tone: 'default' },
  generated: { text: '待确认', tone: 'blue' },
  confirmed: { text: '已确认', tone: 'cyan' },
  applied: { text: '已应用', tone: 'success' },
};

export function statusTag(status: string): { text: string; tone: Tone } {
  return Object.hasOwn(STATUS_TAGS, status) ? STATUS_TAGS[status] : { text: status, tone: 'default' };
}

// What the listing editor holds.
export interface ListingEditor {
  draftId?: string;
  storeId?: string;
  productName: string;
  targetLocale: string;
  competitorAsins: string;
  sellingPoints: string;
  targetKeywords: string;
  genTitle: string;
  genBullets: string;
  genSearchTerms: string;
  compliance: ComplianceResult | null;
}

export function emptyEditor(): ListingEditor {
  return {
    productName: '',
    targetLocale: DEFAULT_LOCALE,
    competitorAsins: '',
    sellingPoints: '',
    targetKeywords: '',
    genTitle: '',
    genBullets: '',
    genSearchTerms: '',
    compliance: null,
  };
}

function trimmedOrAbsent(text: string): string | undefined {
  const trimmed = text.trim();
  return trimmed === '' ? undefined : trimmed;
}

// The warning that stops a generation or a save, or null when it may go ahead.
export function submitBlocker(editor: Pick<ListingEditor, 'storeId' | 'productName'>): string | null {
  if (!editor.storeId) return '请先选择应用到的店铺';
  if (editor.productName.trim() === '') return '请填写产品名称';
  return null;
}

// The draft input of a generation or a save.
export function draftInput(editor: ListingEditor): ListingDraftInput {
  return {
    id: editor.draftId,
    storeId: editor.storeId ?? '',
    productName: editor.productName.trim(),
    targetLocale: editor.targetLocale,
    competitorAsins: trimmedOrAbsent(editor.competitorAsins),
    sellingPoints: trimmedOrAbsent(editor.sellingPoints),
    targetKeywords: trimmedOrAbsent(editor.targetKeywords),
    genTitle: trimmedOrAbsent(editor.genTitle),
    genBullets: trimmedOrAbsent(editor.genBullets),
    genSearchTerms: trimmedOrAbsent(editor.genSearchTerms),
  };
}

export function splitLines(text: string): string[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

export function splitCommas(text: string): string[] {
  return text
    .split(',')
    .map((part) => part.trim())
    .filter((part) => part !== '');
}

// Both the title and the bullet points blank: nothing to check.
export function nothingToCheck(editor: Pick<ListingEditor, 'genTitle' | 'genBullets'>): boolean {
  return editor.genTitle.trim() === '' && editor.genBullets.trim() === '';
}

export function complianceInput(editor: ListingEditor): ComplianceInput {
  return {
    title: editor.genTitle,
    bullets: splitLines(editor.genBullets),
    searchTerms: editor.genSearchTerms === '' ? undefined : editor.genSearchTerms,
    targetKeywords: splitCommas(editor.targetKeywords),
    targetLocale: editor.targetLocale,
  };
}

function isCheck(value: unknown): value is ComplianceCheck {
  if (typeof value !== 'object' || value === null) return false;
  const { level, detail } = value as Record<string, unknown>;
  return typeof level === 'string' && typeof detail === 'string';
}

// A stored compliance result; null when absent or not a result.
export function parseCompliance(json: string | null | undefined): ComplianceResult | null {
  if (!json) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(json);
  } catch {
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null) return null;
  const { passed, checks } = parsed as Record<string, unknown>;
  if (!Array.isArray(checks) || !checks.every(isCheck)) return null;
  return { passed: passed === true, checks };
}

// The editor after loading a draft; the selected store stays.
export function editorFromDraft(editor: ListingEditor, draft: ListingDraft): ListingEditor {
  return {
    ...editor,
    draftId: draft.id,
    productName: draft.productName,
    targetLocale: draft.targetLocale,
    competitorAsins: draft.competitorAsins ?? '',
    sellingPoints: draft.sellingPoints ?? '',
    targetKeywords: draft.targetKeywords ?? '',
    genTitle: draft.genTitle ?? '',
    genBullets: draft.genBullets ?? '',
    genSearchTerms: draft.genSearchTerms ?? '',
    compliance: parseCompliance(draft.complianceJson),
  };
}

// The editor after a generation answered its draft.
export function editorAfterGeneration(editor: ListingEditor, draft: ListingDraft): ListingEditor {
  return {
    ...editor,
    draftId: draft.id,
    genTitle: draft.genTitle ?? '',
    genBullets: draft.genBullets ?? '',
    genSearchTerms: draft.genSearchTerms ?? '',
  };
}

// "清空": forgets the draft and the generated copy; the product inputs stay.
export function clearedEditor(editor: ListingEditor): ListingEditor {
  return { ...editor, draftId: undefined, genTitle: '', genBullets: '', genSearchTerms: '', compliance: null };
}

export type DraftMenuKey = 'load' | 'confirm' | 'apply' | 'copy-name' | 'copy-title';

// The right-click menu entries of a draft line, in order; null is a divider.
export function draftMenuKeys(draft: Pick<ListingDraft, 'status' | 'genTitle'>): (DraftMenuKey | null)[] {
  const keys: (DraftMenuKey | null)[] = ['load'];
  if (draft.status === 'generated') keys.push('confirm');
  if (draft.status === 'confirmed') keys.push('apply');
  keys.push(null, 'copy-name');
  if (draft.genTitle) keys.push('copy-title');
  return keys;
}
