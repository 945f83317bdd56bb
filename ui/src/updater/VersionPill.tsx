// Header button showing the version and the state of the automatic update.
import { Button, Tooltip } from 'antd';
import { ArrowRight, Download, Loader2, RefreshCw, Sparkles } from 'lucide-react';
import { useEffect, useState, type CSSProperties, type ReactNode } from 'react';
import { appInfo } from '../shell';
import { startSchedule } from './controller';
import { useUpdatePrompts } from './prompts';
import { updateController, useUpdateController } from './updateController';

const PILL: CSSProperties = {
  height: 26,
  borderRadius: 13,
  fontSize: 12,
  paddingInline: 10,
  display: 'inline-flex',
  alignItems: 'center',
  gap: 4,
  whiteSpace: 'nowrap',
};

function Badge({
  tone,
  disabled,
  className,
  onClick,
  children,
}: {
  tone: 'accent' | 'success';
  disabled?: boolean;
  className?: string;
  onClick?: () => void;
  children: ReactNode;
}) {
  const color = tone === 'accent' ? 'var(--accent)' : 'var(--success)';
  const text = tone === 'accent' ? 'var(--accent-text)' : 'var(--success-text)';
  return (
    <button
      type="button"
      data-testid="version-pill"
      disabled={disabled}
      onClick={onClick}
      className={className}
      style={{
        ...PILL,
        border: `1px solid ${color}`,
        color: text,
        background: `color-mix(in srgb, ${color} 12%, transparent)`,
        cursor: disabled ? 'default' : 'pointer',
      }}
    >
      {children}
    </button>
  );
}

function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    appInfo
      .getVersion()
      .then((v) => live && setVersion(v))
      // Without a version the pill stays hidden; nothing to report.
      .catch(() => {});
    return () => {
      live = false;
    };
  }, []);
  return version;
}

export default function VersionPill() {
  const current = useAppVersion();
  const phase = useUpdateController((s) => s.phase);
  const info = useUpdateController((s) => s.updateInfo);
  const progress = useUpdateController((s) => s.progress);
  const error = useUpdateController((s) => s.error);
  const { confirmRestart, notification } = useUpdatePrompts();

  useEffect(() => startSchedule(updateController), []);

  useEffect(() => {
    const ready = updateController.getState().takeAnnouncement();
    if (!ready) return;
    notification.open({
      key: 'updater-ready',
      placement: 'bottomRight',
      duration: false,
      title: `新版本 v${ready.version} 已就绪`,
      description: '下载完成，重启应用即可更新到最新版本。',
      actions: (
        <Button type="primary" size="small" onClick={confirmRestart}>
          立即重启
        </Button>
      ),
    });
  }, [phase, info, notification, confirmRestart]);

  if (current === null) return null;
  const from = (
    <>
      <span>v{current}</span>
      <ArrowRight size={12} />
    </>
  );

  if (info && (phase === 'ready' || phase === 'installing')) {
    const installing = phase === 'installing';
    const badge = (
      <Badge tone="accent" disabled={installing} className={installing ? undefined : 'animate-pulse'} onClick={confirmRestart}>
        {from}
        {installing ? <Loader2 size={12} className="animate-spin" /> : <Sparkles size={12} />}
        <span>{installing ? '重启中…' : `v${info.version} · 重启更新`}</span>
      </Badge>
    );
    return installing ? badge : <Tooltip title={`v${info.version} 已就绪，点击查看更新说明并重启`}>{badge}</Tooltip>;
  }

  if (info && phase === 'downloading') {
    return (
      <Tooltip title={`正在下载新版本 ${progress}%`}>
        <span>
          <Badge tone="success" disabled>
            {from}
            <Download size={12} className="animate-bounce" />
            <span>v{info.version}</span>
            <span>{progress}%</span>
          </Badge>
        </span>
      </Tooltip>
    );
  }

  if (info && phase === 'available') {
    return (
      <div className="flex flex-col items-center leading-none">
        <Tooltip title={`发现新版本 v${info.version}，点击下载`}>
          <Badge tone="success" onClick={() => void updateController.getState().check(false)}>
            {from}
            <Download size={12} />
            <span>v{info.version}</span>
          </Badge>
        </Tooltip>
        {error && (
          <span
            className="mt-0.5 max-w-[180px] truncate"
            title={error}
            style={{ fontSize: 11, color: 'var(--danger-text)' }}
          >
            {error}
          </span>
        )}
      </div>
    );
  }

  const checking = phase === 'checking';
  return (
    <Tooltip title={checking ? '正在检查更新…' : '点击检查更新'}>
      <span>
        <Button
          data-testid="version-pill"
          data-checking={checking ? 'true' : 'false'}
          disabled={checking}
          style={PILL}
          onClick={() => void updateController.getState().check(true)}
        >
          <span>v{current}</span>
          <RefreshCw size={12} className={checking ? 'animate-spin' : undefined} />
        </Button>
      </span>
    </Tooltip>
  );
}
