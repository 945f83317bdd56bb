import { Input, Modal, Rate } from 'antd';
import { useState } from 'react';
import { toast } from '../../lib/toast';
import { customerApi } from '../../services/api';
import {
  EMPTY_MESSAGE_FORM,
  EMPTY_REVIEW_FORM,
  buildMessageInput,
  buildReviewInput,
  type MessageFormValues,
  type ReviewFormValues,
} from './logic';

interface Props {
  open: boolean;
  storeId: string | undefined;
  onClose: () => void;
  onSaved: () => void;
}

// Records a buyer message by hand; the command masks the buyer before storing.
export function MessageDialog({ open, storeId, onClose, onSaved }: Props) {
  const [values, setValues] = useState<MessageFormValues>(EMPTY_MESSAGE_FORM);
  const [saving, setSaving] = useState(false);
  const set = (key: keyof MessageFormValues) => (event: { target: { value: string } }) =>
    setValues((prev) => ({ ...prev, [key]: event.target.value }));

  const save = async () => {
    if (!storeId) {
      toast.warning('请先选择店铺');
      return;
    }
    setSaving(true);
    try {
      await customerApi.saveMessage(buildMessageInput(storeId, values));
      toast.success('已录入（买家信息已脱敏）');
      onClose();
      setValues(EMPTY_MESSAGE_FORM);
      onSaved();
    } catch (error) {
      toast.failure(error);
    } finally {
      setSaving(false);
    }
  };

  return (
    <Modal
      title="录入买家消息"
      open={open}
      okText="录入"
      cancelText="取消"
      confirmLoading={saving}
      onOk={() => void save()}
      onCancel={onClose}
    >
      <div className="flex flex-col gap-3" data-testid="message-dialog">
        <Input value={values.buyer} onChange={set('buyer')} placeholder="买家（将自动脱敏，可填姓名/邮箱）" />
        <Input value={values.orderId} onChange={set('orderId')} placeholder="订单号（可选）" />
        <Input value={values.subject} onChange={set('subject')} placeholder="主题" />
        <Input.TextArea rows={3} value={values.body} onChange={set('body')} placeholder="消息正文" />
      </div>
    </Modal>
  );
}

// Records a negative review by hand; the command masks the reviewer before storing.
export function ReviewDialog({ open, storeId, onClose, onSaved }: Props) {
  const [values, setValues] = useState<ReviewFormValues>(EMPTY_REVIEW_FORM);
  const [saving, setSaving] = useState(false);
  const set = (key: Exclude<keyof ReviewFormValues, 'rating'>) => (event: { target: { value: string } }) =>
    setValues((prev) => ({ ...prev, [key]: event.target.value }));

  const save = async () => {
    if (!storeId) {
      toast.warning('请先选择店铺');
      return;
    }
    setSaving(true);
    try {
      await customerApi.addReview(buildReviewInput(storeId, values));
      toast.success('已录入（评价人已脱敏）');
      onClose();
      setValues(EMPTY_REVIEW_FORM);
      onSaved();
    } catch (error) {
      toast.failure(error);
    } finally {
      setSaving(false);
    }
  };

  return (
    <Modal
      title="录入差评"
      open={open}
      okText="录入"
      cancelText="取消"
      confirmLoading={saving}
      onOk={() => void save()}
      onCancel={onClose}
    >
      <div className="flex flex-col gap-3" data-testid="review-dialog">
        <Input value={values.asin} onChange={set('asin')} placeholder="ASIN" />
        <div className="flex items-center gap-3">
          <span>评分</span>
          <Rate allowClear={false} value={values.rating} onChange={(rating) => setValues((prev) => ({ ...prev, rating }))} />
        </div>
        <Input value={values.title} onChange={set('title')} placeholder="标题" />
        <Input.TextArea rows={3} value={values.body} onChange={set('body')} placeholder="评价正文" />
        <Input value={values.reviewer} onChange={set('reviewer')} placeholder="评价人（将自动脱敏）" />
      </div>
    </Modal>
  );
}
