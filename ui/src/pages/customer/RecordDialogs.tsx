import { Input, Rate } from 'antd';
import { useState, type ReactNode } from 'react';
import { FormDialog, type Submit } from '../../components/FormDialog';
import type { SlotDialogProps } from '../../components/useDialogSlot';
import { toast } from '../../lib/toast';
import { useAction } from '../../lib/useAction';
import { customerApi } from '../../services/api';
import {
  EMPTY_MESSAGE_FORM,
  EMPTY_REVIEW_FORM,
  buildMessageInput,
  buildReviewInput,
  type MessageFormValues,
  type ReviewFormValues,
} from './logic';

// Drawn by a dialog slot, so each opening starts empty.
interface Props extends SlotDialogProps {
  storeId: string | undefined;
  onSaved: () => void;
}

// The form values and the save of a record entered by hand for the chosen
// store, with what its dialog takes.
function useRecordForm<V>(
  empty: V,
  submit: (storeId: string, values: V) => Promise<unknown>,
  doneText: string,
  { storeId, open, onClose, afterClose, onSaved }: Props,
) {
  const [values, setValues] = useState<V>(empty);
  const saving = useAction(
    async (chosen: string, entered: V) => {
      await submit(chosen, entered);
      onClose();
      onSaved();
    },
    { success: doneText },
  );

  const save = () => {
    if (!storeId) {
      toast.warning('请先选择店铺');
      return;
    }
    return saving.run(storeId, values);
  };

  return { values, setValues, modal: { open, onClose, afterClose, saving: saving.busy, onSave: save } };
}

interface RecordModalProps extends SlotDialogProps {
  title: string;
  testId: string;
  saving: boolean;
  onSave: Submit;
  children: ReactNode;
}

function RecordModal({ title, testId, open, saving, onSave, onClose, afterClose, children }: RecordModalProps) {
  return (
    <FormDialog
      title={title}
      open={open}
      okText="录入"
      cancelText="取消"
      confirmLoading={saving}
      onSubmit={onSave}
      onCancel={onClose}
      afterClose={afterClose}
    >
      <div className="flex flex-col gap-3" data-testid={testId}>
        {children}
      </div>
    </FormDialog>
  );
}

// Records a buyer message by hand; the command masks the buyer before storing.
export function MessageDialog(props: Props) {
  const { values, setValues, modal } = useRecordForm<MessageFormValues>(
    EMPTY_MESSAGE_FORM,
    (storeId, form) => customerApi.saveMessage(buildMessageInput(storeId, form)),
    '已录入（买家信息已脱敏）',
    props,
  );
  const set = (key: keyof MessageFormValues) => (event: { target: { value: string } }) =>
    setValues((prev) => ({ ...prev, [key]: event.target.value }));

  return (
    <RecordModal title="录入买家消息" testId="message-dialog" {...modal}>
      <Input value={values.buyer} onChange={set('buyer')} placeholder="买家（将自动脱敏，可填姓名/邮箱）" />
      <Input value={values.orderId} onChange={set('orderId')} placeholder="订单号（可选）" />
      <Input value={values.subject} onChange={set('subject')} placeholder="主题" />
      <Input.TextArea rows={3} value={values.body} onChange={set('body')} placeholder="消息正文" />
    </RecordModal>
  );
}

// Records a negative review by hand; the command masks the reviewer before storing.
export function ReviewDialog(props: Props) {
  const { values, setValues, modal } = useRecordForm<ReviewFormValues>(
    EMPTY_REVIEW_FORM,
    (storeId, form) => customerApi.addReview(buildReviewInput(storeId, form)),
    '已录入（评价人已脱敏）',
    props,
  );
  const set = (key: Exclude<keyof ReviewFormValues, 'rating'>) => (event: { target: { value: string } }) =>
    setValues((prev) => ({ ...prev, [key]: event.target.value }));

  return (
    <RecordModal title="录入差评" testId="review-dialog" {...modal}>
      <Input value={values.asin} onChange={set('asin')} placeholder="ASIN" />
      <div className="flex items-center gap-3">
        <span>评分</span>
        <Rate allowClear={false} value={values.rating} onChange={(rating) => setValues((prev) => ({ ...prev, rating }))} />
      </div>
      <Input value={values.title} onChange={set('title')} placeholder="标题" />
      <Input.TextArea rows={3} value={values.body} onChange={set('body')} placeholder="评价正文" />
      <Input value={values.reviewer} onChange={set('reviewer')} placeholder="评价人（将自动脱敏）" />
    </RecordModal>
  );
}
