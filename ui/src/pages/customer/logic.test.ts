import { describe, expect, it } from 'vitest';
import {
  EMPTY_REVIEW_FORM,
  buildMessageInput,
  buildReviewInput,
  initialReply,
  messageMenu,
  messageStatusTag,
  reviewCopyText,
  reviewMenu,
  reviewProduct,
  reviewStatusTag,
} from './logic';

describe('status tags', () => {
  it.each([
    ['new', '待处理', 'blue'],
    ['handled', '已处理', 'success'],
    ['ignored', '已忽略', 'default'],
    ['Handled', 'Handled', 'default'],
    ['toString', 'toString', 'default'],
  ])('review %s', (status, text, color) => {
    expect(reviewStatusTag(status)).toEqual({ text, color });
  });

  it.each([
    ['pending', '待处理', 'blue'],
    ['drafted', '草稿', 'gold'],
    ['sent', '已回复', 'success'],
    ['closed', '已关闭', 'default'],
    ['archived', 'archived', 'default'],
  ])('message %s', (status, text, color) => {
    expect(messageStatusTag(status)).toEqual({ text, color });
  });
});

describe('review texts', () => {
  it.each([
    [{ asin: 'B0X', sku: 'SKU-1' }, 'B0X'],
    [{ asin: null, sku: 'SKU-1' }, 'SKU-1'],
    [{ asin: '', sku: null }, '—'],
  ])('product of %o', (review, text) => {
    expect(reviewProduct(review)).toBe(text);
  });

  it.each([
    [{ title: '漏水', body: '两周后漏水' }, '漏水\n两周后漏水'],
    [{ title: null, body: '两周后漏水' }, '两周后漏水'],
    [{ title: '漏水', body: '' }, '漏水'],
    [{ title: null, body: null }, '—'],
  ])('copied text of %o', (review, text) => {
    expect(reviewCopyText(review)).toBe(text);
  });
});

describe('initialReply', () => {
  it.each([
    [{ reply: '已补发', aiDraft: '草稿' }, '已补发'],
    [{ reply: null, aiDraft: '草稿' }, '草稿'],
    [{ reply: null, aiDraft: null }, ''],
  ])('%o', (message, text) => {
    expect(initialReply(message)).toBe(text);
  });
});

describe('record inputs', () => {
  it('trims texts and leaves blank ones absent', () => {
    expect(buildMessageInput('s1', { buyer: '  Anna  ', orderId: '   ', subject: '物流', body: '\n' })).toEqual({
      storeId: 's1',
      buyer: 'Anna',
      subject: '物流',
      body: undefined,
      orderId: undefined,
    });
    expect(buildReviewInput('s1', { ...EMPTY_REVIEW_FORM, asin: ' B0X ', title: ' 漏水 ' })).toEqual({
      storeId: 's1',
      asin: 'B0X',
      rating: 2,
      title: '漏水',
      body: undefined,
      reviewer: undefined,
    });
  });
});

describe('context menus', () => {
  const keys = (entries: ReturnType<typeof reviewMenu>) => entries.map((e) => ('key' in e ? e.key : '-'));

  it.each([
    [{ status: 'new', asin: 'B0X' }, ['handle', 'ignore', '-', 'copy-review', 'copy-asin', 'open-amazon']],
    [{ status: 'new', asin: null }, ['handle', 'ignore', '-', 'copy-review']],
    [{ status: 'handled', asin: 'B0X' }, ['copy-review', 'copy-asin', 'open-amazon']],
    [{ status: 'ignored', asin: '' }, ['copy-review']],
  ])('review %o', (review, expected) => {
    expect(keys(reviewMenu(review))).toEqual(expected);
  });

  it.each([
    [{ status: 'sent', orderId: 'US-1' }, ['查看', '复制订单号']],
    [{ status: 'drafted', orderId: null }, ['回复']],
    [{ status: 'pending', orderId: '' }, ['回复']],
  ])('message %o', (message, labels) => {
    expect(messageMenu(message).map((e) => ('label' in e ? e.label : '-'))).toEqual(labels);
  });
});
