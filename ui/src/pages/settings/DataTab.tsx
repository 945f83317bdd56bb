import { App as KitApp, Button, Card, Select, Tooltip, Typography } from 'antd';
import { ArchiveRestore } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { confirmDestructive } from '../../components/confirm';
import { dispatchStoresChanged } from '../../lib/events';
import { useAction } from '../../lib/useAction';
import { backupApi, demoApi, type BackupInfo } from '../../services/api';
import { dialog } from '../../shell';
import {
  backupDetail,
  backupDirText,
  chosenFolder,
  deleteConfirmText,
  demoDescription,
  integrityWarning,
  restoreConfirmText,
} from './logic';
import { SettingRow } from './SettingRow';

type SyncFrequency = '30m' | '1h' | '1d' | 'manual';

export function DataTab() {
  const { modal } = KitApp.useApp();
  const [backups, setBackups] = useState<BackupInfo[]>([]);
  const [backupDir, setBackupDir] = useState<string | null>(null);
  const [demoSeeded, setDemoSeeded] = useState(false);
  const [frequency, setFrequency] = useState<SyncFrequency>('manual');

  // Loads of this tab fail silently: the defaults stay shown.
  const loadBackups = useCallback(() => {
    backupApi.list({ quiet: true })
      .then(setBackups)
      .catch(() => {}); // silent load: the list keeps what it showed
  }, []);

  useEffect(() => {
    loadBackups();
    backupApi.getDir({ quiet: true })
      .then(setBackupDir)
      .catch(() => {}); // silent load: the folder line keeps its placeholder
    demoApi.isSeeded({ quiet: true })
      .then(setDemoSeeded)
      .catch(() => setDemoSeeded(false));
  }, [loadBackups]);

  const backupNow = useAction(
    async () => {
      const path = await backupApi.backup();
      loadBackups();
      return path;
    },
    { success: (path) => `已生成加密备份：${path}` },
  );

  // Answers the problem found, null for a sound database.
  const checkIntegrity = useAction(
    async () => {
      const warning = integrityWarning(await backupApi.integrityCheck());
      if (warning !== null) modal.warning({ title: '检测到数据库异常', content: warning });
      return warning;
    },
    { success: (warning) => (warning === null ? '数据库完整性正常' : undefined) },
  );

  const restoring = useAction(async (backup: BackupInfo) => {
    await backupApi.restore(backup.path);
    modal.success({ title: '恢复已就绪', content: '备份已通过完整性校验并暂存，请重启应用以完成恢复。' });
  });

  const restore = (backup: BackupInfo) => {
    confirmDestructive(modal, {
      title: '从备份恢复？',
      icon: <ArchiveRestore size={22} style={{ color: 'var(--warning)', marginInlineEnd: 12, flexShrink: 0 }} />,
      content: restoreConfirmText(backup),
      okText: '恢复并提示重启',
      onOk: () => restoring.run(backup),
    });
  };

  const removing = useAction(
    async (backup: BackupInfo) => {
      await backupApi.delete(backup.name);
      loadBackups();
    },
    { success: '备份已删除' },
  );

  const remove = (backup: BackupInfo) => {
    confirmDestructive(modal, {
      title: '删除该备份？',
      content: deleteConfirmText(backup),
      okText: '删除',
      onOk: () => removing.run(backup),
    });
  };

  // Answers whether a folder was chosen.
  const changeDir = useAction(
    async () => {
      const folder = chosenFolder(await dialog.openFolder('选择备份保存位置', backupDir ?? undefined));
      if (folder === null) return false;
      setBackupDir(await backupApi.setDir(folder));
      loadBackups();
      return true;
    },
    { success: (changed) => (changed ? '备份位置已更新' : undefined) },
  );

  const resetDir = useAction(
    async () => {
      setBackupDir(await backupApi.resetDir());
      loadBackups();
    },
    { success: '已恢复默认备份位置' },
  );

  const clearing = useAction(
    async () => {
      await demoApi.clear();
      setDemoSeeded(false);
      dispatchStoresChanged();
    },
    { success: '演示数据已清除' },
  );

  const clearDemo = () => {
    confirmDestructive(modal, {
      title: '清除演示数据？',
      content: '将删除全部演示店铺及其样例数据（不影响真实授权店铺）。',
      okText: '清除',
      onOk: () => clearing.run(),
    });
  };

  return (
    <Card title="数据与同步">
      <SettingRow title="自动同步频率" description="后台拉取各店铺 SP-API 数据（待接入 · T44）">
        <Select<SyncFrequency>
          value={frequency}
          onChange={setFrequency}
          style={{ width: 140 }}
          options={[
            { value: '30m', label: '每 30 分钟' },
            { value: '1h', label: '每小时' },
            { value: '1d', label: '每天' },
            { value: 'manual', label: '手动' },
          ]}
        />
      </SettingRow>
      <SettingRow
        title="加密备份"
        description="全库快照 · AES-256 设备绑定，备份文件外泄也无法解密；换机需在新机重新授权"
      >
        <Button type="primary" loading={backupNow.busy} onClick={() => void backupNow.run()}>
          立即备份
        </Button>
        <Button loading={checkIntegrity.busy} onClick={() => void checkIntegrity.run()}>
          完整性检测
        </Button>
      </SettingRow>
      <SettingRow
        title="备份位置"
        description={
          <Tooltip title={backupDir ?? undefined}>
            <div data-testid="backup-dir" className="truncate">
              {backupDirText(backupDir)}
            </div>
          </Tooltip>
        }
      >
        <Button loading={changeDir.busy} onClick={() => void changeDir.run()}>
          更改位置
        </Button>
        <Button type="text" disabled={changeDir.busy} onClick={() => void resetDir.run()}>
          恢复默认
        </Button>
      </SettingRow>
      <div className="py-3" style={{ borderBottom: '1px solid var(--border-secondary)' }}>
        <div style={{ fontWeight: 500 }}>本地备份</div>
        <div data-testid="backup-list" className="mt-2 flex flex-col gap-1">
          {backups.length === 0 ? (
            <div className="text-xs" style={{ color: 'var(--text-secondary)' }}>
              暂无备份，点「立即备份」生成第一个加密快照
            </div>
          ) : (
            backups.map((backup) => (
              <div
                key={backup.path}
                data-testid="backup-item"
                className="flex items-center justify-between gap-3 rounded-md px-3 py-2"
                style={{ background: 'var(--bg-tertiary)' }}
              >
                <div className="min-w-0 flex-1">
                  <Typography.Text ellipsis={{ tooltip: backup.name }} style={{ display: 'block' }}>
                    {backup.name}
                  </Typography.Text>
                  <div className="text-xs" style={{ color: 'var(--text-secondary)' }}>
                    {backupDetail(backup)}
                  </div>
                </div>
                <div className="flex shrink-0 gap-2">
                  <Button size="small" onClick={() => restore(backup)}>
                    恢复
                  </Button>
                  <Button size="small" danger onClick={() => remove(backup)}>
                    删除
                  </Button>
                </div>
              </div>
            ))
          )}
        </div>
      </div>
      <SettingRow title="演示数据" description={demoDescription(demoSeeded)}>
        <Button danger disabled={!demoSeeded} loading={clearing.busy} onClick={clearDemo}>
          清除演示数据
        </Button>
      </SettingRow>
    </Card>
  );
}
