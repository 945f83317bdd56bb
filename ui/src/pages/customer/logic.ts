// Page logic of the customer-service page: status vocabularies, display texts,
// record inputs and the context-menu entries of reviews and messages.
import type { BuyerMessage, BuyerMessageInput, ReviewAlert, ReviewAlertInput } from '../../services/records/customer';

export interface StatusTag {
  text: string;
  color: string;
}

const REVIEW_STATUS: Record<string, StatusTag> = {
  new: { text: '待处理', color: 'blue' },
  handled: { text: '已处理', color: 'success' },
  ignored: { text: '已忽略', color: 'default' },
};

const MESSAGE_STATUS: Record<string, StatusTag> = {
  pending: { text: '待处理', color: 'blue' },
  drafted: { text: '草稿', color: 'gold' },
  sent: { text: '已回复', color: 'success' },
  closed: { text: '已关闭', color: 'default' },
};

function lookup(table: Record<string, StatusTag>, status: string): StatusTag {
  return Object.hasOwn(table, status) ? table[status] : { text: status, color: 'default' };
}

export function reviewStatusTag(status: string): StatusTag {
  return lookup(REVIEW_STATUS, status);
}

export function messageStatusTag(status: string): StatusTag {
  return lookup(MESSAGE_STATUS, status);
}

// The product a review is about: its ASIN, else its SKU.
export function reviewProduct(review: Pick<ReviewAlert, 'asin' | 'sku'>): string {
  return review.asin || review.sku || '—';
}

// The review's title and body as one copied text.
export function reviewCopyText(review: Pick<ReviewAlert, 'title' | 'body'>): string {
  const parts = [review.title, review.body].filter((part): part is string => !!part);
  return parts.length > 0 ? parts.join('\n') : '—';
}

export function isSent(message: Pick<BuyerMessage, 'status'>): boolean {
  return message.status === 'sent';
}

// The reply a dialog starts with: the recorded reply, else the AI draft.
export function initialReply(message: Pick<BuyerMessage, 'reply' | 'aiDraft'>): string {
  return message.reply || message.aiDraft || '';
}

function optionalText(value: string | undefined): string | undefined {
  const trimmed = (value ?? '').trim();
  return trimmed === '' ? undefined : trimmed;
}

export interface MessageFormValues {
  buyer: string;
  orderId: string;
  subject: string;
  body: string;
}

export const EMPTY_MESSAGE_FORM: MessageFormValues = { buyer: '', orderId: '', subject: '', body: '' };

export function buildMessageInput(storeId: string, values: MessageFormValues): BuyerMessageInput {
  return {
    storeId,
    buyer: optionalText(values.buyer),
    subject: optionalText(values.subject),
    body: optionalText(values.body),
    orderId: optionalText(values.orderId),
  };
}

export interface ReviewFormValues {
  asin: string;
  rating: number;
  title: string;
  body: string;
  reviewer: string;
}

export const EMPTY_REVIEW_FORM: ReviewFormValues = { asin: '', rating: 2, title: '', body: '', reviewer: '' };

export function buildReviewInput(storeId: string, values: ReviewFormValues): ReviewAlertInput {
  return {
    storeId,
    asin: optionalText(values.asin),
    rating: values.rating,
    title: optionalText(values.title),
    body: optionalText(values.body),
    reviewer: optionalText(values.reviewer),
  };
}

export type MenuEntry = { key: string; label: string } | { type: 'divider' };

const DIVIDER: MenuEntry = { type: 'divider' };

export function reviewMenu(review: Pick<ReviewAlert, 'status' | 'asin'>): MenuEntry[] {
  const entries: MenuEntry[] = [];
  if (review.status === 'new') entries.push({ key: 'handle', label: '标记已处理' }, { key: 'ignore', label: '忽略' }, DIVIDER);
  entries.push({ key: 'copy-review', label: '复制评价内容' });
  if (review.asin) entries.push({ key: 'copy-asin', label: '复制 ASIN' }, { key: 'open-amazon', label: '在亚马逊查看' });
  return entries;
}

export function messageMenu(message: Pick<BuyerMessage, 'status' | 'orderId'>): MenuEntry[] {
  const entries: MenuEntry[] = [{ key: 'reply', label: isSent(message) ? '查看' : '回复' }];
  if (message.orderId) entries.push({ key: 'copy-order', label: '复制订单号' });
  return entries;
}
