// The manual update of the settings page: shows the found version, then
// downloads and installs it in one go and offers the restart.
import { App as KitApp, Button, Modal, Progress, Spin } from 'antd';
import { CircleCheck } from 'lucide-react';
import { useState } from 'react';
import { toast } from '../lib/toast';
import { useAction } from '../lib/useAction';
import { errorMessage } from '../services/errors';
import { processApi, updater, type Update } from '../shell';
import { formatBytes } from '../lib/format';
import { applyDownloadEvent, NO_PROGRESS, type DownloadProgress } from './progress';
import { ReleaseNotes } from './prompts';

type Stage = 'found' | 'downloading' | 'downloaded';

export interface UpdateDialogProps {
  open: boolean;
  update: Update | null;
  onClose: () => void;
}

export function UpdateDialog({ open, update, onClose }: UpdateDialogProps) {
  const { modal } = KitApp.useApp();
  const [stage, setStage] = useState<Stage>('found');
  const [progress, setProgress] = useState<DownloadProgress>(NO_PROGRESS);
  const downloading = stage === 'downloading';

  const close = () => {
    if (downloading) return;
    setStage('found');
    setProgress(NO_PROGRESS);
    onClose();
  };

  // The stage shows the run: no busy flag of its own.
  const installing = useAction(
    async (chosen: Update) => {
      setStage('downloading');
      setProgress(NO_PROGRESS);
      let current = NO_PROGRESS;
      await updater.downloadAndInstall(chosen, (event) => {
        current = applyDownloadEvent(current, event);
        setProgress(current);
        if (current.finished) setStage('downloaded');
      });
      setStage('downloaded');
    },
    {
      failure: (error) => {
        modal.error({ title: '更新失败', content: errorMessage(error) });
        setStage('found');
      },
    },
  );

  const install = () => {
    if (update) void installing.run(update);
  };

  const restart = () => {
    processApi.restart().catch(toast.failure);
  };

  const footer =
    stage === 'found'
      ? [
          <Button key="later" onClick={close}>
            稍后
          </Button>,
          <Button key="install" type="primary" onClick={install}>
            安装更新
          </Button>,
        ]
      : stage === 'downloaded'
        ? [
            <Button key="restart" type="primary" onClick={restart}>
              重启应用
            </Button>,
          ]
        : null;

  return (
    <Modal
      title="软件更新"
      open={open}
      onCancel={close}
      closable={!downloading}
      maskClosable={!downloading}
      keyboard={!downloading}
      footer={footer}
      destroyOnHidden
    >
      <div data-testid="update-dialog">
        <p>
          <span style={{ fontWeight: 600 }}>新版本：</span>
          {update?.version}
        </p>
        {update?.body.trim() && (
          <>
            <p className="mt-3 mb-1" style={{ fontWeight: 600 }}>
              更新日志：
            </p>
            <ReleaseNotes body={update.body} maxHeight={200} />
          </>
        )}
        {downloading && (
          <div className="mt-4">
            <div className="flex items-center gap-2">
              <Spin size="small" />
              <span>正在下载更新...</span>
            </div>
            <Progress percent={progress.percent} />
            {progress.total > 0 && (
              <div className="text-xs" style={{ color: 'var(--text-secondary)' }}>
                {formatBytes(progress.received)} / {formatBytes(progress.total)}
              </div>
            )}
          </div>
        )}
        {stage === 'downloaded' && (
          <div className="mt-4 flex items-center gap-2" style={{ color: 'var(--success-text)' }}>
            <CircleCheck size={18} />
            <span>下载完成，重启应用以完成更新</span>
          </div>
        )}
      </div>
    </Modal>
  );
}
