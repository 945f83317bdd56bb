import { Modal, Typography } from 'antd';
import { Database, Link2, Sparkles } from 'lucide-react';
import type { ReactNode } from 'react';
import { LinkButton } from '../components/LinkButton';
import { configApi, demoApi } from '../services/api';
import { dispatchStoresChanged } from '../lib/events';
import { useAction } from '../lib/useAction';

interface Props {
  open: boolean;
  onClose: () => void;
  onConnect: () => void;
  onTour: () => void;
  // Once the dialog has gone: where the keyboard goes next.
  afterClose: () => void;
}

// The welcome flag; a failed write only means the dialog comes again next
// start, so it is not shown.
export function markOnboardingSeen(): Promise<void> {
  return configApi.set('onboarding_seen', '1', { quiet: true }).then(
    () => {},
    () => {},
  );
}

function ChoiceCard(props: {
  testId: string;
  icon: ReactNode;
  title: string;
  line: string;
  accent?: boolean;
  disabled?: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      data-testid={props.testId}
      disabled={props.disabled}
      onClick={props.onClick}
      className="flex w-full cursor-pointer items-start gap-3 rounded-lg p-4 text-left disabled:cursor-wait disabled:opacity-70"
      style={{
        background: 'var(--bg-secondary)',
        border: `1px solid ${props.accent ? 'var(--accent)' : 'var(--border)'}`,
        color: 'var(--text-primary)',
      }}
    >
      <span style={{ color: 'var(--accent)', marginTop: 2 }}>{props.icon}</span>
      <span>
        <span className="block" style={{ fontWeight: 600, fontSize: 14 }}>
          {props.title}
        </span>
        <span className="mt-1 block" style={{ color: 'var(--text-secondary)' }}>
          {props.line}
        </span>
      </span>
    </button>
  );
}

export function WelcomeDialog({ open, onClose, onConnect, onTour, afterClose }: Props) {
  const seeding = useAction(
    async () => {
      const summary = await demoApi.seed();
      await markOnboardingSeen();
      dispatchStoresChanged();
      onTour();
      return summary;
    },
    { success: (summary) => `已载入演示数据：${summary.stores} 店铺 · ${summary.products} 商品，14 页均可探索` },
  );

  const connect = () => {
    void markOnboardingSeen();
    onConnect();
  };

  const later = () => {
    void markOnboardingSeen();
    onClose();
  };

  return (
    <Modal
      open={open}
      width={520}
      centered
      footer={null}
      mask={{ closable: false }}
      onCancel={later}
      // Focus was on the page body when the dialog opened: there is nothing to hand it back to.
      focusable={{ focusTriggerAfterClose: false }}
      afterClose={afterClose}
    >
      <div data-testid="welcome-dialog">
        <div className="mb-4 flex items-start gap-3">
          <span
            className="flex h-11 w-11 shrink-0 items-center justify-center rounded-lg"
            style={{ background: 'var(--accent-soft)', color: 'var(--accent)' }}
          >
            <Sparkles size={22} />
          </span>
          <div>
            <Typography.Title level={3} style={{ margin: 0 }}>
              欢迎使用 Orvanta 远帆
            </Typography.Title>
            <Typography.Paragraph type="secondary" style={{ margin: '6px 0 0' }}>
              亚马逊跨境多店运营驾驶舱——把你所有店铺的<strong>真实利润、广告、库存、评价</strong>聚到一屏，数据全程本地化、不上云。
            </Typography.Paragraph>
          </div>
        </div>
        <div className="flex flex-col gap-3">
          <ChoiceCard
            testId="welcome-demo"
            icon={<Database size={20} />}
            title={seeding.busy ? '先载入演示数据体验（载入中…）' : '先载入演示数据体验'}
            line="无需任何凭据，一键点亮全部 14 个页面的样例数据，先看产品能干什么"
            disabled={seeding.busy}
            onClick={() => void seeding.run()}
          />
          <ChoiceCard
            testId="welcome-connect"
            icon={<Link2 size={20} />}
            title="接入我的亚马逊店铺"
            line="分步向导教你从卖家中心拿到 SP-API 凭据（专业卖家账号），凭据本地加密保存"
            accent
            onClick={connect}
          />
        </div>
        <div className="mt-3 text-center">
          <LinkButton data-testid="welcome-later" muted onClick={later}>
            稍后再说
          </LinkButton>
        </div>
      </div>
    </Modal>
  );
}
