// The store center's dialog for a new store group, drawn by a dialog slot.
import { Form, Input } from 'antd';
import { FormDialog } from '../../components/FormDialog';
import type { SlotDialogProps } from '../../components/useDialogSlot';
import { dispatchStoresChanged } from '../../lib/events';
import { useFormSubmit } from '../../lib/useFormSubmit';
import { storeApi } from '../../services/api';

interface GroupDialogProps extends SlotDialogProps {
  onCreated: () => void;
}

export function GroupDialog({ open, onClose, afterClose, onCreated }: GroupDialogProps) {
  const [form] = Form.useForm<{ name: string }>();

  const { saving, submit: save } = useFormSubmit(
    form,
    async (values) => {
      await storeApi.createGroup({ name: values.name });
      onClose();
      onCreated();
      // The header's group select lists the groups together with the stores.
      dispatchStoresChanged();
    },
    { success: '已新建分组' },
  );

  return (
    <FormDialog
      title="新建分组"
      open={open}
      okText="创建"
      cancelText="取消"
      confirmLoading={saving}
      onSubmit={save}
      onCancel={onClose}
      afterClose={afterClose}
    >
      <Form form={form} layout="vertical">
        <Form.Item name="name" label="分组名" rules={[{ required: true, message: '请输入分组名' }]}>
          <Input placeholder="如 北美一组 / 代运营·客户A" />
        </Form.Item>
      </Form>
    </FormDialog>
  );
}
