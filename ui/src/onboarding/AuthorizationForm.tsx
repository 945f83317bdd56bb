// The store authorization form: store name, marketplace with its region and
// currency, and the three LWA credentials. The connect wizard and the store
// center's dialog both show it; they differ only in wording and in whether
// the store can be put in a group.
import { Form, Input, Select, Typography, type FormInstance } from 'antd';
import { marketplaceLabel } from '../lib/stores';
import type { Marketplace } from '../services/types';
import { marketplaceFill, type AuthFormValues } from './inputs';
import { EXAMPLE_STORE_NAME, PLACEHOLDER_CLIENT_ID, PLACEHOLDER_CLIENT_SECRET, PLACEHOLDER_REFRESH_TOKEN } from './links';

// Where the form is shown: the texts of its required credentials and its test id.
const PLACES = {
  wizard: {
    testId: 'wizard-form',
    clientId: '请输入 client_id',
    clientSecret: '请输入 client_secret',
    refreshToken: '请输入 refresh token',
  },
  storeCenter: {
    testId: undefined,
    clientId: '请输入 LWA client_id',
    clientSecret: '请输入 LWA client_secret',
    refreshToken: '请输入授权 refresh token',
  },
} as const;

export type AuthFormPlace = keyof typeof PLACES;

interface AuthorizationFormProps {
  form: FormInstance<AuthFormValues>;
  place: AuthFormPlace;
  marketplaces: readonly Marketplace[];
  // The group choices; no group field when absent.
  groupOptions?: { value: string; label: string }[];
}

export function AuthorizationForm({ form, place, marketplaces, groupOptions }: AuthorizationFormProps) {
  const texts = PLACES[place];
  return (
    <>
      <Typography.Paragraph type="secondary">
        client_secret 与 refresh token 经本地 AES-256 加密存储，不上云、不写明文。
      </Typography.Paragraph>
      <Form form={form} layout="vertical" data-testid={texts.testId}>
        <Form.Item name="displayName" label="店铺名" rules={[{ required: true, message: '请输入店铺名' }]}>
          <Input placeholder={EXAMPLE_STORE_NAME} />
        </Form.Item>
        <Form.Item name="marketplaceId" label="站点 / 市场" rules={[{ required: true, message: '请选择站点' }]}>
          <Select
            showSearch={{ optionFilterProp: 'label' }}
            placeholder="选择亚马逊站点"
            options={marketplaces.map((m) => ({ value: m.marketplaceId, label: marketplaceLabel(m) }))}
            // A choice fills region and currency; later edits of either are kept.
            onChange={(value: string) => form.setFieldsValue(marketplaceFill(marketplaces, value))}
          />
        </Form.Item>
        <div className="flex gap-3">
          <Form.Item name="region" label="区域" rules={[{ required: true }]} className="flex-1">
            <Input placeholder="NA / EU / FE" />
          </Form.Item>
          <Form.Item name="currency" label="记账币种" rules={[{ required: true }]} className="flex-1">
            <Input placeholder="USD / EUR / JPY" />
          </Form.Item>
        </div>
        {groupOptions && (
          <Form.Item name="groupId" label="分组">
            <Select allowClear placeholder="不分组" options={groupOptions} />
          </Form.Item>
        )}
        <Form.Item name="lwaClientId" label="LWA Client ID" rules={[{ required: true, message: texts.clientId }]}>
          <Input autoComplete="off" placeholder={PLACEHOLDER_CLIENT_ID} />
        </Form.Item>
        <Form.Item
          name="lwaClientSecret"
          label="LWA Client Secret"
          rules={[{ required: true, message: texts.clientSecret }]}
        >
          <Input.Password autoComplete="new-password" placeholder={PLACEHOLDER_CLIENT_SECRET} />
        </Form.Item>
        <Form.Item name="refreshToken" label="Refresh Token" rules={[{ required: true, message: texts.refreshToken }]}>
          <Input.Password autoComplete="new-password" placeholder={PLACEHOLDER_REFRESH_TOKEN} />
        </Form.Item>
      </Form>
    </>
  );
}
