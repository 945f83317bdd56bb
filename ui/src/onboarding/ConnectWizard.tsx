import { Alert, Button, Form, Modal, Result, Steps, theme, Typography } from 'antd';
import { Link2 } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { ExternalLink } from '../components/ExternalLink';
import { focusFirstField, submitOnEnter, useDialogSubmit } from '../components/FormDialog';
import { dispatchStoresChanged } from '../lib/events';
import { useFormSubmit } from '../lib/useFormSubmit';
import { storeApi, type Marketplace } from '../services/api';
import { AuthorizationForm } from './AuthorizationForm';
import { buildAuthInput, type AuthFormValues } from './inputs';
import {
  DOC_CREATE_APP_URL,
  DOC_REGISTER_URL,
  DOC_SELF_AUTH_URL,
  EXAMPLE_CLIENT_ID,
  EXAMPLE_CLIENT_SECRET,
  EXAMPLE_REFRESH_TOKEN,
} from './links';
import { markOnboardingSeen } from './WelcomeDialog';

const STEP_TITLES = ['开始前', '创建应用', '获取授权', '填入保存'];

interface Props {
  open: boolean;
  onClose: () => void;
  onDone: () => void;
}

export function ConnectWizard({ open, onClose, onDone }: Props) {
  const [form] = Form.useForm<AuthFormValues>();
  const [step, setStep] = useState(0);
  const { token } = theme.useToken();
  const [succeeded, setSucceeded] = useState(false);
  const [marketplaces, setMarketplaces] = useState<Marketplace[]>([]);
  const formStep = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    setStep(0);
    setSucceeded(false);
    storeApi.listMarketplaces({ quiet: true })
      .then(setMarketplaces)
      // The wizard opens all the same: its marketplace select is left empty.
      .catch(() => setMarketplaces([]));
  }, [open]);

  // The content is discarded when the wizard closes.
  const close = () => {
    form.resetFields();
    onClose();
  };

  const { saving, submit: save } = useFormSubmit(form, async (values) => {
    await storeApi.addAuthorization(buildAuthInput(values, false));
    await markOnboardingSeen();
    dispatchStoresChanged();
    form.resetFields();
    setSucceeded(true);
    onDone();
  });

  // Enter and "保存并接入" save once, and not after the wizard has closed or saved.
  const submit = useDialogSubmit(open && !succeeded, saving, save);

  // The last step opens with the focus in its first field.
  useEffect(() => {
    if (open && step === 3) focusFirstField(formStep.current);
  }, [open, step]);

  const content = [
    <div key="before">
      <Alert
        type="info"
        showIcon
        title="接入前请确认"
        description={
          <ul className="m-0 list-disc pl-5">
            <li>
              拥有<strong>「专业卖家（Professional）」</strong>账号（个人卖家无法使用 SP-API）
            </li>
            <li>
              已在卖家中心<strong>注册为开发者</strong>（涉及买家隐私的受限角色需亚马逊审核）
            </li>
          </ul>
        }
      />
      <Typography.Paragraph className="mt-4">
        以下步骤 1–3 在<strong>亚马逊卖家中心 / 开发者后台</strong>
        完成，Orvanta 只在最后一步 安全保存你的凭据。全程不需要把账号密码告诉本软件。
      </Typography.Paragraph>
      <ExternalLink href={DOC_REGISTER_URL}>亚马逊官方：注册开发者与应用指南</ExternalLink>
    </div>,
    <div key="app">
      <Typography.Paragraph>
        在卖家中心 <Typography.Text code>Apps &amp; Services → Develop Apps</Typography.Text> 页面点
        <strong>「Add new app client」</strong>创建 SP-API 应用，创建后即可拿到一对<strong> LWA 凭据</strong>：
      </Typography.Paragraph>
      <ul className="list-disc pl-5">
        <li>
          <Typography.Text code>LWA client_id</Typography.Text>（应用标识，形如{' '}
          <Typography.Text code>{EXAMPLE_CLIENT_ID}</Typography.Text>）
        </li>
        <li>
          <Typography.Text code>LWA client_secret</Typography.Text>（应用密钥，形如 {EXAMPLE_CLIENT_SECRET}）
        </li>
      </ul>
      <Typography.Paragraph type="secondary">
        请把这两个值先复制保留，第 4 步会用到。选择角色（Roles）时，涉及买家 PII 的受限角色需额外申请审核。
      </Typography.Paragraph>
      <ExternalLink href={DOC_CREATE_APP_URL}>亚马逊官方：创建与配置应用</ExternalLink>
    </div>,
    <div key="auth">
      <Typography.Paragraph>
        对<strong>自己的店铺</strong>，在应用列表里点该应用的<strong>「Authorize / 授权」</strong>完成自授权，即可得到
        <strong> refresh token</strong>（形如 <Typography.Text code>{EXAMPLE_REFRESH_TOKEN}</Typography.Text>）。
      </Typography.Paragraph>
      <Alert
        type="warning"
        showIcon
        className="mb-4"
        title="refresh token 是长期凭据，等同店铺访问权"
        description="它只会在你本机被 AES-256 加密保存，不上传云端、不写入明文。请勿在聊天/邮件里外发。"
      />
      <ExternalLink href={DOC_SELF_AUTH_URL}>亚马逊官方：自授权获取 refresh token</ExternalLink>
    </div>,
    <div key="form" ref={formStep} onKeyDown={submitOnEnter(submit)}>
      <AuthorizationForm form={form} place="wizard" marketplaces={marketplaces} />
    </div>,
  ];

  return (
    <Modal
      open={open}
      width={640}
      footer={null}
      mask={{ closable: false }}
      destroyOnHidden
      onCancel={close}
      title={
        <span className="inline-flex items-center">
          <Link2 size={16} /> 接入亚马逊店铺
        </span>
      }
    >
      <div data-testid="connect-wizard">
        {succeeded ? (
          <Result
            status="success"
            title="店铺已接入！"
            subTitle="凭据已本地加密保存。数据同步接入后，各页面会自动填充该店铺的真实数据。"
            extra={
              <Button type="primary" onClick={close}>
                开始使用
              </Button>
            }
          />
        ) : (
          <>
            <Steps size="small" current={step} items={STEP_TITLES.map((title) => ({ title }))} />
            <div className="mt-5" style={{ minHeight: 260 }}>
              {content.map((node, index) => (
                <div key={index} style={{ display: index === step ? 'block' : 'none' }}>
                  {node}
                </div>
              ))}
            </div>
            {/* The step buttons stay in view while a long step scrolls in a low window. */}
            <div
              className="sticky bottom-0 z-10 mt-4 flex justify-end gap-2 pt-2"
              style={{ background: token.colorBgElevated }}
            >
              <Button disabled={step === 0} onClick={() => setStep(step - 1)}>
                上一步
              </Button>
              {step < 3 ? (
                <Button type="primary" onClick={() => setStep(step + 1)}>
                  下一步
                </Button>
              ) : (
                <Button type="primary" loading={saving} onClick={submit}>
                  保存并接入
                </Button>
              )}
            </div>
          </>
        )}
      </div>
    </Modal>
  );
}
