import { Card, Select } from 'antd';
import { useAction } from '../../lib/useAction';
import type { Role } from '../../services/api';
import { usePreferenceStore, type CloseBehavior, type Language } from '../../stores/preferenceStore';
import { useRoleStore } from '../../stores/roleStore';
import { ROLE_OPTIONS } from './logic';
import { SettingRow } from './SettingRow';

export function GeneralTab() {
  const language = usePreferenceStore((s) => s.language);
  const setLanguage = usePreferenceStore((s) => s.setLanguage);
  const closeBehavior = usePreferenceStore((s) => s.closeBehavior);
  const setCloseBehavior = usePreferenceStore((s) => s.setCloseBehavior);
  const role = useRoleStore((s) => s.role);
  const setRole = useRoleStore((s) => s.setRole);

  const chooseRole = useAction(setRole);

  return (
    <Card title="通用">
      <SettingRow title="界面语言" description="中文 / English">
        <Select<Language>
          value={language}
          onChange={setLanguage}
          style={{ width: 160 }}
          options={[
            { value: 'zh-CN', label: '简体中文' },
            { value: 'en-US', label: 'English' },
          ]}
        />
      </SettingRow>
      <SettingRow title="关闭窗口行为" description="监控雷达需后台常驻才能持续告警">
        <Select<CloseBehavior>
          value={closeBehavior}
          onChange={setCloseBehavior}
          style={{ width: 160 }}
          options={[
            { value: 'minimize', label: '最小化到托盘' },
            { value: 'exit', label: '直接退出' },
          ]}
        />
      </SettingRow>
      <SettingRow title="当前角色" description="锁定敏感能力：利润 / token / MCP 写 / 导出">
        <Select<Role> id="role" value={role} onChange={(next) => void chooseRole.run(next)} style={{ width: 160 }} options={ROLE_OPTIONS} />
      </SettingRow>
    </Card>
  );
}
