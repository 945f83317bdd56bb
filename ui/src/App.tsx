import { App as KitApp, ConfigProvider, Spin, theme } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import { lazy, Suspense, useEffect } from 'react';
import { createHashRouter, RouterProvider } from 'react-router';
import { useRoleStore } from './stores/roleStore';

const Home = lazy(() => import('./pages/Home'));

function Loading() {
  return (
    <div className="flex min-h-[240px] items-center justify-center">
      <Spin />
    </div>
  );
}

const router = createHashRouter([
  {
    path: '/',
    element: (
      <Suspense fallback={<Loading />}>
        <Home />
      </Suspense>
    ),
  },
]);

export default function App() {
  const loadRole = useRoleStore((state) => state.load);
  useEffect(() => {
    void loadRole();
  }, [loadRole]);
  return (
    <ConfigProvider locale={zhCN} theme={{ algorithm: theme.defaultAlgorithm, token: { colorPrimary: '#2563eb', fontSize: 13, borderRadius: 6 } }}>
      <KitApp>
        <RouterProvider router={router} />
      </KitApp>
    </ConfigProvider>
  );
}
