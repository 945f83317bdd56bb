// The dialogs of the header's update flow: the restart confirmation and the
// install failure, both above every other layer.
import { App as KitApp, Button, Typography } from 'antd';
import { useCallback } from 'react';
import { openExternal } from '../components/ExternalLink';
import { RELEASE_PAGE_URL } from './constants';
import { updateController } from './updateController';

const TOP_LAYER = 10000;

export function ReleaseNotes({ body, maxHeight, empty }: { body: string; maxHeight: number; empty?: string }) {
  const notes = body.trim();
  if (!notes) return empty ? <Typography.Text type="secondary">{empty}</Typography.Text> : null;
  return (
    <div
      data-testid="release-notes"
      className="rounded-md px-3 py-2 text-xs"
      style={{ whiteSpace: 'pre-wrap', maxHeight, overflowY: 'auto', background: 'var(--bg-tertiary)' }}
    >
      {notes}
    </div>
  );
}

function openReleasePage() {
  openExternal(RELEASE_PAGE_URL);
}

export function useUpdatePrompts() {
  const { modal, notification } = KitApp.useApp();

  const showInstallFailure = useCallback(
    (message: string) => {
      modal.error({
        title: '安装更新失败',
        width: 460,
        zIndex: TOP_LAYER,
        okText: '知道了',
        content: (
          <div data-testid="install-failure">
            <p>{message}</p>
            <p className="mt-2">可稍后重试，或手动下载最新版本安装：</p>
            <Button type="link" className="px-0" onClick={openReleasePage}>
              {RELEASE_PAGE_URL}
            </Button>
          </div>
        ),
      });
    },
    [modal],
  );

  const confirmRestart = useCallback(() => {
    const state = updateController.getState();
    if (!state.canRestart() || !state.updateInfo) return;
    const { version, body } = state.updateInfo;
    modal.confirm({
      title: `新版本 v${version} 已就绪`,
      width: 460,
      zIndex: TOP_LAYER,
      okText: '立即重启',
      cancelText: '稍后',
      content: (
        <div>
          <p>重启应用即可更新到 v{version}。重启会关闭当前窗口（Windows NSIS 安装的物理限制）。</p>
          <p className="mt-3 mb-1" style={{ fontWeight: 600 }}>
            更新说明
          </p>
          <ReleaseNotes body={body} maxHeight={220} empty="本次更新暂无说明。" />
        </div>
      ),
      onOk: () => {
        notification.destroy('updater-ready');
        void updateController
          .getState()
          .installAndRestart()
          .then((failure) => {
            if (failure !== null) showInstallFailure(failure);
          });
      },
    });
  }, [modal, notification, showInstallFailure]);

  return { confirmRestart, notification };
}
