// Paging for the kit's tables: the table is handed only the rows of the
// current page with the total, so whatever it does per row on every drawing
// is done for one page and not for the whole answer.
//
// The page goes back to the first one whenever `resetKey` changes (give it
// the search, filters, sort and store of the list), and the table tells
// "loading" apart from "empty": until the list is known it shows the early
// rows when there are any, else the busy state, and its empty text only once
// the list is known to be empty.
import { createElement, useMemo, useState, type ReactNode } from 'react';
import { clampPage, keyedPage, tableRows, type KeyedPage } from './paging';

export interface TablePageOptions<T> {
  pageSize: number;
  // The pager's total text; none when absent.
  total?: (count: number) => string;
  // The list's choices: the page returns to 1 when this changes.
  resetKey?: string;
  // Rows to draw while `records` is not known yet, already in their final
  // order (the first rows of a large answer as they arrive).
  early?: readonly T[];
  // A reload is under way (the rows drawn stay, under the busy state).
  loading?: boolean;
  // Shown when the known list is empty.
  emptyText?: ReactNode;
}

// While a large answer is still arriving, under its first rows.
export const LOADING_TEXT = '加载中…';

// A table wider than its card: its columns keep their content's width and it
// scrolls sideways inside the card; columns marked `fixed: 'right'` (a row's
// status or actions) stay in view at its right edge.
export const WIDE_TABLE = { x: 'max-content' } as const;

// A table's texts: its empty text once its list is known (to be empty), and
// until then a blank of the empty text's height under the busy state, so no
// "empty" shows while the first answer is on its way.
export function tableLocale(known: boolean, emptyText?: ReactNode): { emptyText?: ReactNode } {
  return { emptyText: known ? emptyText : createElement('div', { style: { minHeight: 120 } }) };
}

// `records` is undefined until the list is known.
export function useTablePage<T>(records: readonly T[] | undefined, options: TablePageOptions<T>) {
  const { pageSize, total, resetKey = '', early, loading = false, emptyText } = options;
  const [state, setState] = useState<KeyedPage>({ page: 1, key: resetKey });
  const count = records?.length ?? 0;
  const current = clampPage(keyedPage(state, resetKey), count, pageSize);
  const setPage = (page: number) => setState({ page, key: resetKey });
  const { rows: dataSource, known, drawingEarly } = useMemo(
    () => tableRows(records, early, current, pageSize),
    [records, early, current, pageSize],
  );
  return {
    dataSource,
    pagination: known
      ? {
          current,
          pageSize,
          total: count,
          showSizeChanger: false,
          showTotal: total,
          onChange: setPage,
        }
      : (false as const),
    // Busy until the list is known (unless early rows are drawn), and during a reload.
    loading: known ? loading : !drawingEarly,
    // No empty text before the list is known to be empty.
    locale: tableLocale(known, emptyText),
    footer: drawingEarly ? () => LOADING_TEXT : undefined,
    setPage,
  };
}
