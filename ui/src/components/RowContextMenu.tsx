import { Dropdown, type MenuProps } from 'antd';
import { useCallback, useEffect, useState, type MouseEvent as ReactMouseEvent, type ReactNode } from 'react';

export type RowMenuItem =
  | { key: string; label: ReactNode; icon?: ReactNode; danger?: boolean }
  | { type: 'divider'; key?: string };

interface MenuState<T> {
  x: number;
  y: number;
  record: T;
}

// A right-click menu at the mouse position for table rows and list items.
// `open(event, record)` goes into the row's onContextMenu; render `menu` once.
export function useRowContextMenu<T>(items: (record: T) => RowMenuItem[], onChoose: (key: string, record: T) => void) {
  const [state, setState] = useState<MenuState<T> | null>(null);
  const close = useCallback(() => setState(null), []);

  const open = useCallback(
    (event: ReactMouseEvent, record: T) => {
      event.preventDefault();
      if (items(record).length === 0) return;
      setState({ x: event.clientX, y: event.clientY, record });
    },
    [items],
  );

  useEffect(() => {
    if (!state) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    const onDown = (event: MouseEvent) => {
      const target = event.target as HTMLElement | null;
      if (target?.closest('.ov-row-menu')) return;
      close();
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('mousedown', onDown, true);
    window.addEventListener('resize', close);
    window.addEventListener('scroll', close, true);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('mousedown', onDown, true);
      window.removeEventListener('resize', close);
      window.removeEventListener('scroll', close, true);
    };
  }, [state, close]);

  const menuItems: MenuProps['items'] = state
    ? items(state.record).map((item, index) =>
        'type' in item
          ? { type: 'divider' as const, key: item.key ?? `divider-${index}` }
          : { key: item.key, label: item.label, icon: item.icon, danger: item.danger },
      )
    : [];

  const menu = state ? (
    <Dropdown
      open
      menu={{
        items: menuItems,
        onClick: ({ key }) => {
          const record = state.record;
          close();
          onChoose(key, record);
        },
      }}
      classNames={{ root: 'ov-row-menu' }}
      onOpenChange={(next) => {
        if (!next) close();
      }}
    >
      <span style={{ position: 'fixed', left: state.x, top: state.y, width: 1, height: 1 }} />
    </Dropdown>
  ) : null;

  return { open, menu, close };
}
