import { Card, Select } from 'antd';
import type { ThemeChoice } from '../../lib/theme';
import { useThemeStore } from '../../stores/themeStore';
import { SettingRow } from './SettingRow';

export function AppearanceTab() {
  const theme = useThemeStore((s) => s.theme);
  const setTheme = useThemeStore((s) => s.setTheme);
  return (
    <Card title="外观">
      <SettingRow title="主题" description="暗色 / 亮色 / 跟随系统">
        <Select<ThemeChoice>
          value={theme}
          onChange={setTheme}
          style={{ width: 160 }}
          options={[
            { value: 'system', label: '跟随系统' },
            { value: 'light', label: '亮色' },
            { value: 'dark', label: '暗色' },
          ]}
        />
      </SettingRow>
      <SettingRow title="主题色" description="品牌蓝（默认）">
        <span
          aria-label="主题色"
          className="inline-block rounded-full"
          style={{ width: 20, height: 20, background: 'var(--accent)' }}
        />
      </SettingRow>
    </Card>
  );
}
