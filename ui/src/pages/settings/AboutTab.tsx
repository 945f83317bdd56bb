import { Button, Card } from 'antd';
import { useState } from 'react';
import { toast } from '../../lib/toast';
import { useAction } from '../../lib/useAction';
import { errorMessage } from '../../services/errors';
import { updater, type Update } from '../../shell';
import { UpdateDialog } from '../../updater/UpdateDialog';
import { APP_IDENTIFIER } from './logic';

export function AboutTab({ version }: { version: string }) {
  const [found, setFound] = useState<Update | null>(null);
  const [dialogOpen, setDialogOpen] = useState(false);

  const check = useAction(
    async () => {
      const update = await updater.check();
      if (update) {
        setFound(update);
        setDialogOpen(true);
      }
      return update;
    },
    {
      success: (update) => (update ? undefined : '当前已是最新版本'),
      failure: (error) => toast.warning(`检查更新失败: ${errorMessage(error)}`),
    },
  );

  return (
    <Card title="产品信息">
      <div className="flex flex-col gap-2">
        <div>
          <span style={{ fontWeight: 700, fontSize: 15 }}>Orvanta 远帆</span>
          <span className="ml-2 text-xs" style={{ color: 'var(--text-secondary)' }}>
            v{version}
          </span>
        </div>
        <div>亚马逊跨境多店运营驾驶舱 · 数据本地化</div>
        <div style={{ color: 'var(--text-secondary)' }}>标识 {APP_IDENTIFIER}</div>
        <div className="mt-2">
          <Button loading={check.busy} onClick={() => void check.run()}>
            检查更新
          </Button>
        </div>
      </div>
      <UpdateDialog open={dialogOpen} update={found} onClose={() => setDialogOpen(false)} />
    </Card>
  );
}
