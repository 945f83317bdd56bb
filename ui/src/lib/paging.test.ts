import { describe, expect, it } from 'vitest';
import { clampPage, keyedPage, pageCount, pageRows, tableRows } from './paging';

const records = Array.from({ length: 45 }, (_, index) => index + 1);

describe('paging', () => {
  it.each([
    [0, 1],
    [1, 1],
    [20, 1],
    [21, 2],
    [100_000, 5000],
  ])('%i records make %i pages of 20', (total, pages) => {
    expect(pageCount(total, 20)).toBe(pages);
  });

  it.each([
    [1, [1, 20]],
    [2, [21, 40]],
    [3, [41, 45]],
    // Past the end (the list shrank on reload), before the start, not whole.
    [9, [41, 45]],
    [0, [1, 20]],
    [-3, [1, 20]],
    [2.7, [21, 40]],
  ])('page %d shows records %j', (page, [first, last]) => {
    const rows = pageRows(records, page, 20);
    expect([rows[0], rows.at(-1)]).toEqual([first, last]);
    expect(rows.length).toBe(last - first + 1);
  });

  it('an empty list has one empty page', () => {
    expect(clampPage(4, 0, 20)).toBe(1);
    expect(pageRows([], 4, 20)).toEqual([]);
  });

  it('a page of a large list copies only that page', () => {
    const large = Array.from({ length: 100_000 }, (_, index) => index);
    expect(pageRows(large, 5000, 20)).toEqual(large.slice(99_980));
  });

  it('keeps the chosen page while the list choices stay, and starts at the first under new ones', () => {
    const chosen = { page: 5, key: JSON.stringify(['all', '', 'sales']) };
    expect(keyedPage(chosen, JSON.stringify(['all', '', 'sales']))).toBe(5);
    expect(keyedPage(chosen, JSON.stringify(['all', '水杯', 'sales']))).toBe(1);
    expect(keyedPage(chosen, JSON.stringify(['s1', '', 'sales']))).toBe(1);
  });

  it.each<[string, number[] | undefined, number[] | undefined, { rows: number[]; known: boolean; drawingEarly: boolean }]>([
    ['a known list: its page, whatever arrived early', records, [1, 2], { rows: records.slice(20, 40), known: true, drawingEarly: false }],
    ['a known empty list', [], [1], { rows: [], known: true, drawingEarly: false }],
    ['early rows while the list arrives: the first page of them', undefined, records, { rows: records.slice(0, 20), known: false, drawingEarly: true }],
    ['nothing yet: busy', undefined, [], { rows: [], known: false, drawingEarly: false }],
    ['no early rows wanted: busy', undefined, undefined, { rows: [], known: false, drawingEarly: false }],
  ])('table rows of %s', (_, list, early, view) => {
    expect(tableRows(list, early, 2, 20)).toEqual(view);
  });
});
