// The notice a page loaded anew after its process ended shows once: the
// seller's unsaved input is gone, and the last action may have been carried
// out although its answer never came.
import { Alert } from 'antd';
import { useEffect, useState } from 'react';
import { reloadedAfterProcessEnd } from '../shell';

// Closed, it does not come back with a later mount of this page.
let closed = false;

// A banner in the frame above the page, in the page's flow: it stays until
// the seller closes it (it may come while nobody looks) and covers nothing.
export function ReloadNotice() {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    let live = true;
    void reloadedAfterProcessEnd().then((reloaded) => {
      if (live && reloaded && !closed) setOpen(true);
    });
    return () => {
      live = false;
    };
  }, []);
  if (!open) return null;
  return (
    <Alert
      // The kit's rules sit outside the utility classes' layer and win over them.
      style={{ marginBottom: '1rem' }}
      type="warning"
      showIcon
      title="页面已重新加载"
      description="显示页面的进程意外结束，页面已重新加载：尚未保存的输入已丢失。最后一次操作可能已经完成，请先核对结果，再决定是否重做。"
      closable={{
        'aria-label': '关闭提示',
        onClose: () => {
          closed = true;
        },
      }}
    />
  );
}
