// Paging for the kit's tables: the table is handed only the rows of the
// current page with the total, so whatever it does per row on every drawing
// is done for one page and not for the whole answer.
import { useMemo, useState } from 'react';
import { clampPage, pageRows } from './paging';

export interface TablePageOptions {
  pageSize: number;
  // The pager's total text; none when absent.
  total?: (count: number) => string;
}

export function useTablePage<T>(records: readonly T[], { pageSize, total }: TablePageOptions) {
  const [page, setPage] = useState(1);
  const current = clampPage(page, records.length, pageSize);
  const dataSource = useMemo(() => pageRows(records, current, pageSize), [records, current, pageSize]);
  return {
    dataSource,
    pagination: {
      current,
      pageSize,
      total: records.length,
      showSizeChanger: false,
      showTotal: total,
      onChange: setPage,
    },
    setPage,
  };
}
