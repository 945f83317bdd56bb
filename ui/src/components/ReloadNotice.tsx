// The notice a page loaded anew after its process ended shows once: the
// seller's unsaved input is gone, and the last action may have been carried
// out although its answer never came.
import type { NotificationInstance } from 'antd/es/notification/interface';
import { useEffect } from 'react';
import { reloadedAfterProcessEnd } from '../shell';

const RELOAD_NOTICE = {
  key: 'page-reloaded',
  title: '页面已重新加载',
  description: '显示页面的进程意外结束，页面已重新加载：尚未保存的输入已丢失。最后一次操作可能已经完成，请先核对结果，再决定是否重做。',
};

// Shown once a page: closed, it does not come back with a later mount.
let shown = false;

export function useReloadNotice(notification: Pick<NotificationInstance, 'warning'>): void {
  useEffect(() => {
    let live = true;
    void reloadedAfterProcessEnd().then((reloaded) => {
      if (!live || !reloaded || shown) return;
      shown = true;
      // Stays until the seller closes it: it may come while nobody looks.
      // Below, as the update notice, so that it covers no window control meanwhile.
      notification.warning({ ...RELOAD_NOTICE, placement: 'bottomRight', duration: 0 });
    });
    return () => {
      live = false;
    };
  }, [notification]);
}
