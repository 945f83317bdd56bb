import { App as KitApp, ConfigProvider } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import { lazy, useEffect, useSyncExternalStore } from 'react';
import { createHashRouter, RouterProvider } from 'react-router';
import { ErrorBoundary } from './components/ErrorBoundary';
import AppLayout from './layout/AppLayout';
import { effectiveTheme } from './lib/theme';
import { kitTheme } from './lib/themeConfig';
import { setToastApi } from './lib/toast';
import { useRoleStore } from './stores/roleStore';
import { useThemeStore } from './stores/themeStore';

const Dashboard = lazy(() => import('./pages/Dashboard'));
const StoreCenter = lazy(() => import('./pages/StoreCenter'));
const PageEmpty = lazy(() => import('./components/PageEmpty'));

const LATER_ROUTES = [
  'products',
  'products/:asin',
  'profit',
  'ppc',
  'listing',
  'monitor',
  'inventory',
  'returns',
  'reimbursement',
  'tax',
  'customer',
  'mcp',
  'settings',
  'about',
];

const router = createHashRouter([
  {
    path: '/',
    element: <AppLayout />,
    children: [
      { index: true, element: <Dashboard /> },
      { path: 'stores', element: <StoreCenter /> },
      ...LATER_ROUTES.map((path) => ({ path, element: <PageEmpty /> })),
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
