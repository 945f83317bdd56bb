import { describe, expect, it } from 'vitest';
import {
  alertMenu,
  alertStatusText,
  alertSubline,
  alertTypeView,
  countByType,
  listArgs,
  severityView,
} from './logic';

describe('alert vocabularies', () => {
  it.each([
    ['hijack', '跟卖', 'danger'],
    ['account_health', '账户健康', 'warning'],
    ['suppressed', 'Listing 压制', 'danger'],
    ['competitor', '竞品降价', 'accent'],
    ['price', '价格', 'accent'],
    ['bsr', '价格', 'accent'],
    ['Hijack', '价格', 'accent'],
  ])('type %s', (type, label, tone) => {
    const view = alertTypeView(type);
    expect([view.label, view.tone]).toEqual([label, tone]);
  });

  it.each([
    ['critical', '高', 'error'],
    ['warning', '中', 'warning'],
    ['info', '低', 'blue'],
    ['high', '低', 'blue'],
    ['', '低', 'blue'],
    ['toString', '低', 'blue'],
  ])('severity %o', (severity, text, color) => {
    expect(severityView(severity)).toEqual({ text, color });
  });

  it.each([
    ['resolved', '已解决'],
    ['acknowledged', '处理中'],
    ['ignored', 'ignored'],
  ])('status %s', (status, text) => {
    expect(alertStatusText(status)).toBe(text);
  });

  it('counts loaded alerts per card, unknown types under price', () => {
    const alerts = ['hijack', 'hijack', 'suppressed', 'bsr', 'price'].map((alertType) => ({ alertType }));
    expect(countByType(alerts)).toEqual({ hijack: 2, account_health: 0, suppressed: 1, competitor: 0, price: 2 });
  });
});

describe('listArgs', () => {
  it.each([
    ['all', 'all', {}],
    ['all', 'open', { status: 'open' }],
    ['s1', 'all', { storeId: 's1' }],
    ['s1', 'open', { storeId: 's1', status: 'open' }],
  ] as const)('%s / %s', (store, filter, expected) => {
    const args = listArgs(store, filter);
    expect(Object.fromEntries(Object.entries(args).filter(([, v]) => v !== undefined))).toEqual(expected);
  });
});

describe('alertSubline', () => {
  const stores = [{ id: 's1', displayName: 'Brindaro Home', countryCode: 'US' }];
  it.each([
    [{ storeId: 's1', asin: 'B0X', detectedAt: '2026-06-20 10:00:00' }, 'Brindaro Home · US · B0X · 2026-06-20 10:00:00'],
    [{ storeId: 's1', asin: null, detectedAt: '2026-06-20' }, 'Brindaro Home · US · 2026-06-20'],
    [{ storeId: 'gone', asin: '', detectedAt: '2026-06-20' }, 'gone · 2026-06-20'],
  ])('%o', (alert, text) => {
    expect(alertSubline(alert, stores)).toBe(text);
  });
});

describe('alertMenu', () => {
  const keys = (status: string, asin: string | null) =>
    alertMenu({ status, asin }).map((entry) => ('key' in entry ? entry.key : '-'));
  it.each([
    ['open', 'B0X', ['open-case', '-', 'copy-title', 'copy-asin', '-', 'open-amazon']],
    ['open', null, ['open-case', '-', 'copy-title']],
    ['acknowledged', 'B0X', ['copy-title', 'copy-asin', '-', 'open-amazon']],
    ['resolved', '', ['copy-title']],
  ])('%s with ASIN %o', (status, asin, expected) => {
    expect(keys(status, asin)).toEqual(expected);
  });
});
