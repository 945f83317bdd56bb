// Paging for lists a page draws itself (one line per record, not a table):
// only one page of lines is drawn, and the pager shows only when there is
// more than one page.
import { Pagination } from 'antd';
import { useMemo, useState } from 'react';
import { clampPage, pageRows } from '../lib/paging';

export function usePagedRows<T>(records: readonly T[], pageSize: number, testId?: string) {
  const [page, setPage] = useState(1);
  const rows = useMemo(() => pageRows(records, page, pageSize), [records, page, pageSize]);
  const pager = (
    <Pagination
      className="pt-3"
      align="end"
      size="small"
      data-testid={testId}
      current={clampPage(page, records.length, pageSize)}
      pageSize={pageSize}
      total={records.length}
      onChange={setPage}
      showSizeChanger={false}
      hideOnSinglePage
    />
  );
  return { rows, pager, setPage };
}
