import { App as KitApp, ConfigProvider } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import { type ComponentType, lazy, useEffect, useSyncExternalStore } from 'react';
import { createHashRouter, RouterProvider } from 'react-router';
import { ErrorBoundary } from './components/ErrorBoundary';
import AppLayout from './layout/AppLayout';
import { effectiveTheme } from './lib/theme';
import { kitTheme } from './lib/themeConfig';
import { setToastApi } from './lib/toast';
import { useRoleStore } from './stores/roleStore';
import { useThemeStore } from './stores/themeStore';

// One lazily loaded module per page.
const PAGES: [string, () => Promise<{ default: ComponentType }>][] = [
  ['stores', () => import('./pages/StoreCenter')],
  ['products', () => import('./pages/Products')],
  ['products/:asin', () => import('./pages/ProductDetail')],
  ['profit', () => import('./pages/Profit')],
  ['ppc', () => import('./pages/Ppc')],
  ['listing', () => import('./pages/Listing')],
  ['monitor', () => import('./pages/Monitor')],
  ['inventory', () => import('./pages/Inventory')],
  ['returns', () => import('./pages/Returns')],
  ['reimbursement', () => import('./pages/Reimbursement')],
  ['tax', () => import('./pages/Tax')],
  ['customer', () => import('./pages/Customer')],
  ['mcp', () => import('./pages/Mcp')],
  ['settings', () => import('./pages/Settings')],
  ['about', () => import('./pages/About')],
];

const Dashboard = lazy(() => import('./pages/Dashboard'));
const NotFound = lazy(() => import('./components/NotFound'));

const router = createHashRouter([
  {
    path: '/',
    element: <AppLayout />,
    children: [
      { index: true, element: <Dashboard /> },
      ...PAGES.map(([path, load]) => {
        const Page = lazy(load);
        return { path, element: <Page /> };
      }),
      // Any other address shows a page of its own inside the frame.
      { path: '*', element: <NotFound /> },
    ],
  },
]);

const DARK_QUERY = '(prefers-color-scheme: dark)';

function subscribeDarkPreference(onChange: () => void): () => void {
  const query = window.matchMedia(DARK_QUERY);
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}

function prefersDark(): boolean {
  return window.matchMedia(DARK_QUERY).matches;
}

// Keeps the browser's own menu away except where text is edited.
function suppressContextMenu(event: MouseEvent) {
  const target = event.target as HTMLElement | null;
  if (target?.closest('input, textarea') || target?.isContentEditable) return;
  event.preventDefault();
}

function ToastHolder() {
  const { message } = KitApp.useApp();
  useEffect(() => setToastApi(message), [message]);
  return null;
}

export default function App() {
  const loadRole = useRoleStore((state) => state.load);
  const choice = useThemeStore((state) => state.theme);
  const dark = useSyncExternalStore(subscribeDarkPreference, prefersDark);
  const effective = effectiveTheme(choice, dark);

  useEffect(() => {
    void loadRole();
  }, [loadRole]);

  useEffect(() => {
    document.addEventListener('contextmenu', suppressContextMenu);
    return () => document.removeEventListener('contextmenu', suppressContextMenu);
  }, []);

  useEffect(() => {
    document.documentElement.setAttribute('data-theme', effective);
  }, [effective]);

  return (
    <ConfigProvider locale={zhCN} theme={kitTheme(effective)} button={{ autoInsertSpace: false }}>
      <KitApp className="h-full">
        <ToastHolder />
        <ErrorBoundary>
          <RouterProvider router={router} />
        </ErrorBoundary>
      </KitApp>
    </ConfigProvider>
  );
}
