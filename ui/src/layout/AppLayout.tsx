import { Button, ConfigProvider, Dropdown, Menu, Select, Spin, Tooltip, theme as kitTheme, type MenuProps } from 'antd';
import {
  Bell,
  Calculator,
  CircleHelp,
  FileText,
  HandCoins,
  Landmark,
  LayoutDashboard,
  Megaphone,
  MessageSquare,
  Monitor,
  Moon,
  PanelLeftClose,
  PanelLeftOpen,
  Plug,
  Radar,
  Settings,
  ShieldCheck,
  ShoppingBag,
  Store,
  Sun,
  Undo2,
  Warehouse,
} from 'lucide-react';
import { Suspense, useEffect, useRef, useState, type MouseEvent, type ReactNode } from 'react';
import { Outlet, useLocation, useNavigate } from 'react-router';
import { ErrorBoundary } from '../components/ErrorBoundary';
import { LogoMark } from '../components/LogoMark';
import { ReloadNotice } from '../components/ReloadNotice';
import { StoreSwitcher } from '../components/StoreSwitcher';
import { WindowControls } from '../components/WindowControls';
import { MAIN_MENU, SYSTEM_MENU, SYSTEM_MENU_TITLE, selectedMenuKey } from '../lib/menu';
import { ROLE_LABELS } from '../lib/permissions';
import { THEME_LABELS } from '../lib/theme';
import { ConnectWizard } from '../onboarding/ConnectWizard';
import { ProductTour } from '../onboarding/ProductTour';
import { WelcomeDialog } from '../onboarding/WelcomeDialog';
import { configApi } from '../services/api';
import { currentWindow, hasBridge } from '../shell';
import { useRoleStore } from '../stores/roleStore';
import { useSelectionStore, type DateRange } from '../stores/selectionStore';
import { useThemeStore } from '../stores/themeStore';
import VersionPill from '../updater/VersionPill';

const ICONS: Record<string, ReactNode> = {
  '/': <LayoutDashboard size={18} />,
  '/stores': <Store size={18} />,
  '/products': <ShoppingBag size={18} />,
  '/profit': <Calculator size={18} />,
  '/ppc': <Megaphone size={18} />,
  '/listing': <FileText size={18} />,
  '/monitor': <Radar size={18} />,
  '/inventory': <Warehouse size={18} />,
  '/returns': <Undo2 size={18} />,
  '/reimbursement': <HandCoins size={18} />,
  '/tax': <Landmark size={18} />,
  '/customer': <MessageSquare size={18} />,
  '/mcp': <Plug size={18} />,
  '/settings': <Settings size={18} />,
};

const menuItem = (entry: { key: string; label: string }) => ({ key: entry.key, icon: ICONS[entry.key], label: entry.label });

const MENU_ITEMS: MenuProps['items'] = [
  ...MAIN_MENU.map(menuItem),
  { type: 'group' as const, key: 'system', label: SYSTEM_MENU_TITLE, children: SYSTEM_MENU.map(menuItem) },
];

// The folded rail has no room for the group's title: a line sets the group apart.
const RAIL_ITEMS: MenuProps['items'] = [
  ...MAIN_MENU.map(menuItem),
  { type: 'divider' as const, key: 'system' },
  ...SYSTEM_MENU.map(menuItem),
];

// Lower entries in the rail, so all fourteen fit the smallest window (600 px high).
const RAIL_THEME = { components: { Menu: { itemHeight: 32, itemMarginBlock: 2 } } };

const HEADER_HEIGHT = 64;

const THEME_ICONS = { dark: <Moon size={16} />, light: <Sun size={16} />, system: <Monitor size={16} /> };

// Below this window width the sidebar folds to its icons by itself, so the
// header keeps the store switcher, its buttons and the window buttons in view.
const NARROW_WINDOW = '(max-width: 1099.98px)';

function useNarrowWindow(): boolean {
  const [narrow, setNarrow] = useState(() => window.matchMedia(NARROW_WINDOW).matches);
  useEffect(() => {
    const media = window.matchMedia(NARROW_WINDOW);
    const onChange = () => setNarrow(media.matches);
    // The window may have changed size before this listener was in place.
    onChange();
    media.addEventListener('change', onChange);
    window.addEventListener('resize', onChange);
    return () => {
      media.removeEventListener('change', onChange);
      window.removeEventListener('resize', onChange);
    };
  }, []);
  return narrow;
}

function PageLoading() {
  return (
    <div className="flex min-h-[240px] items-center justify-center">
      <Spin />
    </div>
  );
}

// Free header area: drags the window, a double click toggles maximize. A
// refused request leaves the window where it is; a toast on every drag would
// say nothing the user can act on.
function onDragRegionMouseDown(event: MouseEvent) {
  if (event.buttons !== 1 || !hasBridge()) return;
  if (event.detail === 2) currentWindow.toggleMaximize().catch(() => {});
  else currentWindow.startDragging().catch(() => {});
}

export default function AppLayout() {
  const location = useLocation();
  const navigate = useNavigate();
  const { token } = kitTheme.useToken();
  const collapsed = useThemeStore((s) => s.sidebarCollapsed);
  const toggleSidebar = useThemeStore((s) => s.toggleSidebar);
  const themeChoice = useThemeStore((s) => s.theme);
  const toggleTheme = useThemeStore((s) => s.toggleTheme);
  const dateRange = useSelectionStore((s) => s.dateRange);
  const setDateRange = useSelectionStore((s) => s.setDateRange);
  const role = useRoleStore((s) => s.role);
  const roleLoaded = useRoleStore((s) => s.loaded);
  const [welcomeOpen, setWelcomeOpen] = useState(false);
  const [wizardOpen, setWizardOpen] = useState(false);
  const [tourOpen, setTourOpen] = useState(false);
  const mainRef = useRef<HTMLElement>(null);
  // Where the keyboard goes on when a guide that held it (the welcome dialog,
  // the tour) is over: the page's content, from where Tab goes on in the page.
  const focusPage = () => mainRef.current?.focus();
  const narrow = useNarrowWindow();
  // Folded because the window got narrow (not by the user): unfolds again when it widens.
  const autoFolded = useRef(false);
  useEffect(() => {
    const folded = useThemeStore.getState().sidebarCollapsed;
    if (narrow && !folded) {
      autoFolded.current = true;
      toggleSidebar();
    } else if (!narrow && folded && autoFolded.current) {
      toggleSidebar();
    }
    if (!narrow) autoFolded.current = false;
  }, [narrow, toggleSidebar]);
  // Opened in a narrow window, the sidebar floats over the page instead of
  // squeezing the header; it starts below the header, so the toggle and the
  // store switcher stay in view.
  const floating = narrow && !collapsed;
  const sidebarRef = useRef<HTMLElement>(null);
  const toggleRef = useRef<HTMLButtonElement>(null);

  // A click outside the floating sidebar or Escape folds it again.
  useEffect(() => {
    if (!floating) return;
    const fold = () => {
      if (!useThemeStore.getState().sidebarCollapsed) toggleSidebar();
    };
    const onDown = (event: globalThis.MouseEvent) => {
      const target = event.target as Node | null;
      if (!target || sidebarRef.current?.contains(target) || toggleRef.current?.contains(target)) return;
      fold();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      const inside = sidebarRef.current?.contains(document.activeElement) ?? false;
      fold();
      if (inside) toggleRef.current?.focus();
    };
    window.addEventListener('mousedown', onDown, true);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('mousedown', onDown, true);
      window.removeEventListener('keydown', onKey);
    };
  }, [floating, toggleSidebar]);

  useEffect(() => {
    // The key is absent until the welcome dialog has been closed once: that
    // failure is the answer, not an error to show.
    configApi.get('onboarding_seen', { quiet: true }).catch(() => setWelcomeOpen(true));
  }, []);

  const selected = selectedMenuKey(location.pathname);

  return (
    <div
      className="relative flex h-full"
      style={{ background: token.colorBgLayout, ['--ov-fill' as string]: token.colorFillSecondary }}
    >
      {floating && (
        // The rail's place, with the logo beside the header.
        <div
          className="flex shrink-0 items-center px-3.5"
          style={{ width: 60, height: HEADER_HEIGHT, background: token.colorBgContainer, borderRight: `1px solid ${token.colorBorder}` }}
        >
          <LogoMark />
        </div>
      )}
      <aside
        ref={sidebarRef}
        className={`ov-sidebar flex shrink-0 flex-col${floating ? ' absolute bottom-0 left-0 z-30' : ''}${collapsed ? ' ov-sidebar-rail' : ''}`}
        data-tour="sidebar"
        style={{
          top: floating ? HEADER_HEIGHT : undefined,
          width: collapsed ? 60 : 220,
          background: token.colorBgContainer,
          borderRight: `1px solid ${token.colorBorder}`,
          boxShadow: floating ? 'var(--shadow-lg)' : undefined,
          transition: 'width 0.2s',
        }}
      >
        {!floating && (
          <div className="flex h-16 shrink-0 items-center gap-2 px-3.5">
            <LogoMark />
            {!collapsed && (
              <div className="leading-tight">
                <div style={{ fontWeight: 700, fontSize: 15 }}>Orvanta</div>
                <div style={{ fontSize: 11, color: 'var(--text-secondary)' }}>远帆 · 多店驾驶舱</div>
              </div>
            )}
          </div>
        )}
        <div className="ov-sidebar-scroll min-h-0 flex-1 overflow-y-auto overflow-x-hidden">
          <ConfigProvider theme={collapsed ? RAIL_THEME : undefined}>
            <Menu
              mode="inline"
              inlineCollapsed={collapsed}
              selectedKeys={[selected]}
              items={collapsed ? RAIL_ITEMS : MENU_ITEMS}
              onClick={({ key }) => {
                void navigate(key);
                if (floating) toggleSidebar();
              }}
            />
          </ConfigProvider>
        </div>
        {!collapsed && (
          <div className="flex items-center gap-1.5 px-4 py-3 text-xs" style={{ color: 'var(--text-secondary)' }}>
            <ShieldCheck size={14} color="var(--success)" />
            <span>凭据本地加密 · 数据不上云</span>
          </div>
        )}
      </aside>
      <div className="flex min-w-0 flex-1 flex-col">
        <header
          className="flex min-w-0 shrink-0 items-center gap-2 pl-3 pr-2"
          style={{ height: HEADER_HEIGHT, background: token.colorBgContainer, borderBottom: `1px solid ${token.colorBorder}` }}
        >
          <Button
            ref={toggleRef}
            type="text"
            className="shrink-0"
            aria-label="切换侧栏"
            icon={collapsed ? <PanelLeftOpen size={18} /> : <PanelLeftClose size={18} />}
            onClick={toggleSidebar}
          />
          <StoreSwitcher />
          <div className="h-full min-w-4 flex-1" data-testid="drag-region" onMouseDown={onDragRegionMouseDown} />
          {/* Never shrinks: the switcher's label gives way instead. */}
          <div className="flex shrink-0 items-center gap-2" data-testid="header-actions">
            <div data-tour="date-range">
              <Select<DateRange>
                value={dateRange}
                onChange={setDateRange}
                style={{ width: 110 }}
                options={[
                  { value: 'today', label: '今日' },
                  { value: '7d', label: '近 7 天' },
                  { value: '30d', label: '近 30 天' },
                ]}
              />
            </div>
            <Dropdown
              trigger={['click']}
              menu={{
                items: [
                  { key: 'tour', label: '功能导览' },
                  { key: 'wizard', label: '接入亚马逊店铺' },
                ],
                onClick: ({ key }) => (key === 'tour' ? setTourOpen(true) : setWizardOpen(true)),
              }}
            >
              <span data-tour="help">
                <Tooltip title="新手引导">
                  <Button type="text" aria-label="新手引导" icon={<CircleHelp size={18} />} />
                </Tooltip>
              </span>
            </Dropdown>
            <Tooltip title="告警通知（待同步接入）">
              <Button type="text" aria-label="告警通知" icon={<Bell size={18} />} />
            </Tooltip>
            <VersionPill />
            <Tooltip title={THEME_LABELS[themeChoice]}>
              <Button
                type="text"
                aria-label={THEME_LABELS[themeChoice]}
                data-testid="theme-button"
                data-theme-choice={themeChoice}
                icon={THEME_ICONS[themeChoice]}
                onClick={toggleTheme}
              />
            </Tooltip>
            <Tooltip title="设置">
              <Button type="text" aria-label="设置" icon={<Settings size={18} />} onClick={() => void navigate('/settings')} />
            </Tooltip>
            <WindowControls />
          </div>
          <span hidden data-testid="current-role" data-role={roleLoaded ? role : ''}>
            {ROLE_LABELS[role]}
          </span>
        </header>
        <main ref={mainRef} tabIndex={-1} className="min-h-0 flex-1 overflow-auto p-6 outline-none">
          <ReloadNotice />
          <ErrorBoundary key={location.pathname}>
            <Suspense fallback={<PageLoading />}>
              <Outlet />
            </Suspense>
          </ErrorBoundary>
        </main>
      </div>
      <WelcomeDialog
        open={welcomeOpen}
        onClose={() => setWelcomeOpen(false)}
        onConnect={() => {
          setWelcomeOpen(false);
          setWizardOpen(true);
        }}
        onTour={() => {
          setWelcomeOpen(false);
          setTourOpen(true);
        }}
        // The tour and the wizard take the keyboard themselves; otherwise it goes to the page.
        afterClose={() => {
          if (!tourOpen && !wizardOpen) focusPage();
        }}
      />
      <ConnectWizard open={wizardOpen} onClose={() => setWizardOpen(false)} onDone={() => void navigate('/stores')} />
      <ProductTour
        open={tourOpen}
        onClose={() => {
          setTourOpen(false);
          focusPage();
        }}
      />
    </div>
  );
}
