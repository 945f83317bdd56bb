import { Badge, Button, Dropdown, Empty, Select, type MenuProps } from 'antd';
import { ChevronDown, Store as StoreIcon } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { storeApi, type Store, type StoreGroup } from '../services/api';
import { onStoresChanged } from '../lib/events';
import { storeLabel } from '../lib/stores';
import { ALL_STORES_LABEL, useSelectionStore } from '../stores/selectionStore';

export function StoreSwitcher() {
  const currentStoreId = useSelectionStore((s) => s.currentStoreId);
  const currentStoreLabel = useSelectionStore((s) => s.currentStoreLabel);
  const currentGroup = useSelectionStore((s) => s.currentGroup);
  const setCurrentStore = useSelectionStore((s) => s.setCurrentStore);
  const setCurrentGroup = useSelectionStore((s) => s.setCurrentGroup);
  const [stores, setStores] = useState<Store[]>([]);
  const [groups, setGroups] = useState<StoreGroup[]>([]);

  const reload = useCallback(() => {
    const group = useSelectionStore.getState().currentGroup;
    Promise.all([storeApi.list(group === 'all' ? undefined : group, { quiet: true }), storeApi.listGroups({ quiet: true })])
      .then(([nextStores, nextGroups]) => {
        setStores(nextStores);
        setGroups(nextGroups);
        const { currentStoreId: selected, currentStoreLabel: shown, setCurrentStore: select } = useSelectionStore.getState();
        if (selected === 'all') return;
        const store = nextStores.find((s) => s.id === selected);
        // A store gone from the list gives way to all stores; a renamed one shows its new name.
        if (!store) select('all', ALL_STORES_LABEL);
        else if (storeLabel(store) !== shown) select(store.id, storeLabel(store));
      })
      // The header shows no failure: the lists stay as they were, so before
      // the first answer the switcher reads "未接入店铺".
      .catch(() => {});
  }, []);

  useEffect(() => {
    reload();
  }, [reload, currentGroup]);
  useEffect(() => onStoresChanged(reload), [reload]);

  const items: MenuProps['items'] =
    stores.length === 0
      ? [
          {
            key: 'empty',
            disabled: true,
            label: <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="未接入店铺" />,
          },
        ]
      : [
          { key: 'all', label: ALL_STORES_LABEL },
          { type: 'divider' },
          ...stores.map((store) => ({ key: store.id, label: storeLabel(store) })),
        ];

  const label = stores.length === 0 ? '未接入店铺' : currentStoreLabel;

  // In a narrow window the label is cut short (the full name shows on hover); the rest keeps its size.
  return (
    <div className="flex min-w-0 items-center gap-2" data-tour="store-switcher">
      <Dropdown
        trigger={['click']}
        menu={{
          items,
          selectable: true,
          selectedKeys: [currentStoreId],
          onClick: ({ key }) => {
            if (key === 'all') setCurrentStore('all', ALL_STORES_LABEL);
            const store = stores.find((s) => s.id === key);
            if (store) setCurrentStore(store.id, storeLabel(store));
          },
        }}
      >
        <Button data-testid="store-switcher" className="flex min-w-0 items-center gap-2">
          <StoreIcon size={16} className="shrink-0" />
          <span data-testid="store-switcher-label" className="min-w-0 truncate" title={label}>
            {label}
          </span>
          {/* White figures on the accent's strong shade, readable in both themes. */}
          {stores.length > 0 && (
            <Badge className="shrink-0" count={stores.length} size="small" color="var(--accent-strong)" data-testid="store-count" />
          )}
          <ChevronDown size={14} className="shrink-0" />
        </Button>
      </Dropdown>
      <Select
        className="shrink-0"
        style={{ minWidth: 128 }}
        value={currentGroup}
        onChange={setCurrentGroup}
        options={[{ value: 'all', label: '全部分组' }, ...groups.map((group) => ({ value: group.id, label: group.name }))]}
      />
    </div>
  );
}
