import { Form, Input, Select } from 'antd';
import { useEffect } from 'react';
import { FormDialog } from '../../components/FormDialog';
import { useFormSubmit } from '../../lib/useFormSubmit';
import { mcpApi, type IssuedMcpToken, type McpCapability } from '../../services/api';
import { buildIssueArgs, capabilityOptionLabel, type IssueFormValues } from './logic';

interface IssueDialogProps {
  open: boolean;
  // Name filled in when the dialog opens (a known client's name, or empty).
  initialName: string;
  capabilities: McpCapability[];
  onClose: () => void;
  onIssued: (issued: IssuedMcpToken) => void;
  // Whether closing gives the focus back to what opened the dialog. Not when
  // it closes into the issued token's dialog: the focus is there by then, and
  // taken away it would land on that dialog's close button.
  returnFocus: boolean;
}

export function IssueDialog({ open, initialName, capabilities, onClose, onIssued, returnFocus }: IssueDialogProps) {
  const [form] = Form.useForm<IssueFormValues>();

  useEffect(() => {
    if (!open) return;
    form.resetFields();
    if (initialName !== '') form.setFieldsValue({ name: initialName });
  }, [open, initialName, form]);

  const close = () => {
    form.resetFields();
    onClose();
  };

  const { saving, submit } = useFormSubmit(form, async (values) => {
    const args = buildIssueArgs(values);
    const issued = await mcpApi.issueToken(args.name, args.capabilities, args.storeScope);
    form.resetFields();
    onIssued(issued);
  });

  return (
    <FormDialog
      title="签发 Scoped Token"
      open={open}
      okText="签发"
      cancelText="取消"
      confirmLoading={saving}
      mask={{ closable: false }}
      focusable={{ focusTriggerAfterClose: returnFocus }}
      onSubmit={submit}
      onCancel={close}
    >
      <Form form={form} layout="vertical" data-testid="mcp-issue-form">
        <Form.Item name="name" label="名称" rules={[{ required: true, message: '请输入 token 名称' }]}>
          <Input placeholder="如 Claude Code #1" autoComplete="off" />
        </Form.Item>
        <Form.Item name="capabilities" label="授予能力" rules={[{ required: true, message: '至少选一项能力' }]}>
          <Select
            mode="multiple"
            placeholder="选择授予的能力"
            options={capabilities.map((capability) => ({ value: capability.key, label: capabilityOptionLabel(capability) }))}
          />
        </Form.Item>
        <Form.Item name="storeScope" label="店铺 scope（可选，逗号分隔 store_id；留空=全部店铺）">
          <Input placeholder="store-1, store-2" autoComplete="off" />
        </Form.Item>
      </Form>
    </FormDialog>
  );
}
