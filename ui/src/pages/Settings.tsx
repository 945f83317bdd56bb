import { Card, Menu, Typography } from 'antd';
import { useEffect, useState } from 'react';
import ModelConfig from '../models/ModelConfig';
import { systemApi } from '../services/api';
import { AboutTab } from './settings/AboutTab';
import { AppearanceTab } from './settings/AppearanceTab';
import { DataTab } from './settings/DataTab';
import { GeneralTab } from './settings/GeneralTab';
import { FALLBACK_VERSION, SETTINGS_TABS, type SettingsTab } from './settings/logic';

function ModelTab() {
  return (
    <Card
      title={
        <span>
          模型配置
          <span className="ml-1 text-xs" style={{ fontWeight: 400, color: 'var(--text-secondary)' }}>
            （自带 Key，本地直连，软件不中转）
          </span>
        </span>
      }
    >
      <ModelConfig />
    </Card>
  );
}

export default function Settings() {
  const [tab, setTab] = useState<SettingsTab>('general');
  const [version, setVersion] = useState(FALLBACK_VERSION);

  useEffect(() => {
    systemApi.getSystemInfo({ quiet: true })
      .then((info) => setVersion(info.appVersion))
      // The about tab keeps its fallback version; no toast.
      .catch(() => {});
  }, []);

  return (
    <div className="flex flex-col gap-4">
      <Typography.Title level={3} style={{ margin: 0 }}>
        设置
      </Typography.Title>
      <div className="flex items-start gap-4">
        <Card size="small" className="shrink-0" style={{ width: 180 }} styles={{ body: { padding: 4 } }}>
          <div data-testid="settings-menu">
            <Menu
              mode="inline"
              selectedKeys={[tab]}
              items={SETTINGS_TABS.map(({ key, label }) => ({ key, label }))}
              onClick={({ key }) => setTab(key as SettingsTab)}
              style={{ borderInlineEnd: 'none' }}
            />
          </div>
        </Card>
        <div className="min-w-0 flex-1" style={{ maxWidth: 720 }} data-testid={`settings-${tab}`}>
          {tab === 'general' && <GeneralTab />}
          {tab === 'appearance' && <AppearanceTab />}
          {tab === 'llm' && <ModelTab />}
          {tab === 'data' && <DataTab />}
          {tab === 'about' && <AboutTab version={version} />}
        </div>
      </div>
    </div>
  );
}
