// What the about page says about the technology, the maker's products and
// how to reach the maker.
import { RELEASE_PAGE_URL } from '../../updater/constants';

export const TECH_STACK: readonly { label: string; value: string }[] = [
  { label: '桌面框架', value: 'GTK 3 + WebKitGTK 4.1（自研 Web 视图外壳）' },
  { label: '后端语言', value: 'C++23' },
  { label: '前端框架', value: 'React 19 + TypeScript' },
  { label: 'UI 组件库', value: 'Ant Design 6' },
  { label: '样式方案', value: 'Tailwind CSS 4' },
  { label: '状态管理', value: 'Zustand 5' },
  { label: '数据库', value: 'SQLite 3（本地文件，凭据 AES-256 加密）' },
];

export const PRODUCTS: readonly { name: string; description: string }[] = [
  { name: 'Orvanta 远帆', description: '亚马逊跨境多店运营驾驶舱 · 数据本地化' },
  { name: 'orvanta-mcp', description: '本地 MCP 桥接：让 AI 助手按令牌权限读取店铺数据' },
];

export const CONTACTS: readonly { label: string; url: string }[] = [
  { label: '下载与发布页', url: RELEASE_PAGE_URL },
];
