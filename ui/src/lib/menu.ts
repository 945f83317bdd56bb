// The sidebar's entries and which of them a path selects.
export interface MenuEntry {
  key: string;
  label: string;
}

export const MAIN_MENU: MenuEntry[] = [
  { key: '/', label: '聚合驾驶舱' },
  { key: '/stores', label: '店铺中心' },
  { key: '/products', label: '商品中心' },
  { key: '/profit', label: '利润真相' },
  { key: '/ppc', label: 'PPC 广告' },
  { key: '/listing', label: 'AI Listing 工厂' },
  { key: '/monitor', label: '监控雷达' },
  { key: '/inventory', label: '库存补货' },
  { key: '/returns', label: '退货分析' },
  { key: '/reimbursement', label: 'FBA 赔付' },
  { key: '/tax', label: '税务' },
  { key: '/customer', label: '评价客服' },
];

export const SYSTEM_MENU_TITLE = '系统';
export const SYSTEM_MENU: MenuEntry[] = [
  { key: '/mcp', label: 'MCP 接入' },
  { key: '/settings', label: '设置' },
];

const ALL_KEYS = [...MAIN_MENU, ...SYSTEM_MENU].map((entry) => entry.key);

// The longest menu route other than "/" the path begins with; else the path.
export function selectedMenuKey(pathname: string): string {
  let best: string | undefined;
  for (const key of ALL_KEYS) {
    if (key === '/') continue;
    if (pathname.startsWith(key) && (best === undefined || key.length > best.length)) best = key;
  }
  return best ?? pathname;
}
