// The store center's edit dialog. The hook gives the opener and the dialog
// to draw; opening fills the form at once, before the dialog is drawn.
import { Form, Input, Select } from 'antd';
import { useState } from 'react';
import { FormDialog } from '../../components/FormDialog';
import { dispatchStoresChanged } from '../../lib/events';
import { STATUS_OPTIONS } from '../../lib/stores';
import { toast } from '../../lib/toast';
import { useFormSubmit } from '../../lib/useFormSubmit';
import { buildStoreUpdate, storeEditValues, type StoreEditValues } from '../../onboarding/inputs';
import { EXAMPLE_STORE_NAME } from '../../onboarding/links';
import { storeApi, type Store } from '../../services/api';

export function useStoreEditor(groupOptions: { value: string; label: string }[], onSaved: () => void) {
  const [editing, setEditing] = useState<Store | null>(null);
  const [form] = Form.useForm<StoreEditValues>();

  const open = (store: Store) => {
    setEditing(store);
    form.setFieldsValue(storeEditValues(store));
  };

  const { saving, submit } = useFormSubmit(form, async (values) => {
    if (!editing) return;
    await storeApi.update(editing.id, buildStoreUpdate(values, editing.sortOrder));
    toast.success('已保存店铺');
    setEditing(null);
    onSaved();
    // The header's switcher shows the store's name, group and country too.
    dispatchStoresChanged();
  });

  const dialog = (
    <FormDialog
      title="编辑店铺"
      open={editing !== null}
      okText="保存"
      cancelText="取消"
      confirmLoading={saving}
      onSubmit={submit}
      onCancel={() => setEditing(null)}
    >
      <Form form={form} layout="vertical">
        <Form.Item name="sellerId" hidden>
          <Input />
        </Form.Item>
        <Form.Item name="marketplaceId" hidden>
          <Input />
        </Form.Item>
        <Form.Item name="displayName" label="店铺名" rules={[{ required: true, message: '请输入店铺名' }]}>
          <Input placeholder={EXAMPLE_STORE_NAME} />
        </Form.Item>
        <Form.Item name="groupId" label="分组">
          <Select allowClear placeholder="不分组" options={groupOptions} />
        </Form.Item>
        <Form.Item name="currency" label="记账币种" rules={[{ required: true }]}>
          <Input placeholder="USD / EUR / JPY" />
        </Form.Item>
        <Form.Item name="status" label="授权状态">
          <Select options={STATUS_OPTIONS} />
        </Form.Item>
      </Form>
    </FormDialog>
  );

  return { open, dialog };
}
