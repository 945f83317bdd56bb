// Paging for lists a page draws itself (one line per record, not a table):
// only one page of lines is drawn, and the pager shows only when there is
// more than one page. The page goes back to the first one whenever
// `resetKey` changes (the list's search, filters and store).
import { Pagination } from 'antd';
import { useMemo, useState } from 'react';
import { clampPage, keyedPage, pageRows, type KeyedPage } from '../lib/paging';

export function usePagedRows<T>(records: readonly T[], pageSize: number, testId?: string, resetKey = '') {
  const [state, setState] = useState<KeyedPage>({ page: 1, key: resetKey });
  const current = clampPage(keyedPage(state, resetKey), records.length, pageSize);
  const rows = useMemo(() => pageRows(records, current, pageSize), [records, current, pageSize]);
  const setPage = (page: number) => setState({ page, key: resetKey });
  const pager = (
    <Pagination
      className="pt-3"
      align="end"
      size="small"
      data-testid={testId}
      current={current}
      pageSize={pageSize}
      total={records.length}
      onChange={setPage}
      showSizeChanger={false}
      hideOnSinglePage
    />
  );
  return { rows, pager, setPage };
}
