// The store center's dialog adding an authorized store, with pointers to
// where the credentials come from and a way over to the step-by-step wizard;
// drawn by a dialog slot, so the credentials typed go once it has closed.
import { Alert, Form, Typography } from 'antd';
import { ExternalLink } from '../../components/ExternalLink';
import { FormDialog } from '../../components/FormDialog';
import type { SlotDialogProps } from '../../components/useDialogSlot';
import { LinkButton } from '../../components/LinkButton';
import { useFormSubmit } from '../../lib/useFormSubmit';
import { AuthorizationForm } from '../../onboarding/AuthorizationForm';
import { buildAuthInput, type AuthFormValues } from '../../onboarding/inputs';
import { DOC_CREATE_APP_URL, DOC_SELF_AUTH_URL, SELLER_CENTRAL_URL } from '../../onboarding/links';
import { storeApi, type Marketplace } from '../../services/api';

interface AuthorizationDialogProps extends SlotDialogProps {
  marketplaces: readonly Marketplace[];
  groupOptions: { value: string; label: string }[];
  onAdded: () => void;
  // Leaves this dialog for the wizard.
  onWizard: () => void;
}

export function AuthorizationDialog({
  open,
  marketplaces,
  groupOptions,
  onClose,
  afterClose,
  onAdded,
  onWizard,
}: AuthorizationDialogProps) {
  const [form] = Form.useForm<AuthFormValues>();
  const { saving, submit: save } = useFormSubmit(
    form,
    async (values) => {
      await storeApi.addAuthorization(buildAuthInput(values, true));
      onClose();
      onAdded();
    },
    { success: '已添加授权店铺' },
  );

  return (
    <FormDialog
      title="添加店铺授权"
      open={open}
      width={560}
      okText="授权并保存"
      cancelText="取消"
      confirmLoading={saving}
      mask={{ closable: false }}
      onSubmit={save}
      onCancel={onClose}
      afterClose={afterClose}
    >
      <Alert
        type="info"
        showIcon
        className="mb-3"
        title="不清楚这些凭据从哪来？先到亚马逊卖家中心开发者后台申请"
        description={
          <div>
            <div>
              在卖家中心<Typography.Text code>Apps &amp; Services → Develop Apps</Typography.Text> 创建 SP-API 应用，可得{' '}
              <Typography.Text code>client_id</Typography.Text> /<Typography.Text code>client_secret</Typography.Text>
              ；对自己店铺「自授权」可得<Typography.Text code>refresh token</Typography.Text>。
            </div>
            <div className="mt-1 flex flex-wrap gap-3">
              <ExternalLink href={SELLER_CENTRAL_URL}>前往卖家中心</ExternalLink>
              <ExternalLink href={DOC_CREATE_APP_URL}>注册开发者与创建应用</ExternalLink>
              <ExternalLink href={DOC_SELF_AUTH_URL}>自授权获取 refresh token</ExternalLink>
              <LinkButton onClick={onWizard}>图文接入向导（4 步详解）</LinkButton>
            </div>
          </div>
        }
      />
      <AuthorizationForm form={form} place="storeCenter" marketplaces={marketplaces} groupOptions={groupOptions} />
    </FormDialog>
  );
}
