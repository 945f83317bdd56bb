import { Form, Input, Select, type FormInstance } from 'antd';
import type { Marketplace } from '../services/types';
import { marketplaceLabel } from '../lib/stores';
import { marketplaceFill } from './inputs';

// The marketplace select with region and currency beside each other; a
// choice fills both, later edits are kept.
export function MarketplaceFields({ form, marketplaces }: { form: FormInstance; marketplaces: Marketplace[] }) {
  return (
    <>
      <Form.Item name="marketplaceId" label="站点 / 市场" rules={[{ required: true, message: '请选择站点' }]}>
        <Select
          showSearch={{ optionFilterProp: 'label' }}
          placeholder="选择亚马逊站点"
          options={marketplaces.map((m) => ({ value: m.marketplaceId, label: marketplaceLabel(m) }))}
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
    </>
  );
}
