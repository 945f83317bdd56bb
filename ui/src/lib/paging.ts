// Paging of lists the page draws itself: only one page of rows is ever drawn,
// however many records the answer holds.

export function pageCount(total: number, pageSize: number): number {
  return Math.max(1, Math.ceil(total / pageSize));
}

// The page to show: within 1 and the last page of `total` records (a reload
// that shrinks the list never leaves an empty page behind).
export function clampPage(page: number, total: number, pageSize: number): number {
  return Math.min(Math.max(1, Math.floor(page)), pageCount(total, pageSize));
}

// The records of one page, after clamping the page.
export function pageRows<T>(records: readonly T[], page: number, pageSize: number): T[] {
  const start = (clampPage(page, records.length, pageSize) - 1) * pageSize;
  return records.slice(start, start + pageSize);
}

// A page remembered with the list choices it was picked under.
export interface KeyedPage {
  page: number;
  key: string;
}

// The page to show under the choices `key`: the remembered one while the
// choices are the same, else the first (a new search, filter, sort or store
// starts at the top of its list).
export function keyedPage(state: KeyedPage, key: string): number {
  return state.key === key ? state.page : 1;
}

export interface TableRows<T> {
  rows: T[];
  // The whole list is known: paging, totals and the empty text apply.
  known: boolean;
  // The first rows of a list still arriving are drawn.
  drawingEarly: boolean;
}

// The rows a paged table draws: a page of the list once it is known, else
// the first page of the early rows (none when there are none: the table is busy).
export function tableRows<T>(
  records: readonly T[] | undefined,
  early: readonly T[] | undefined,
  page: number,
  pageSize: number,
): TableRows<T> {
  if (records) return { rows: pageRows(records, page, pageSize), known: true, drawingEarly: false };
  const rows = (early ?? []).slice(0, pageSize);
  return { rows, known: false, drawingEarly: rows.length > 0 };
}
