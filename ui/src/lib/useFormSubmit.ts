// A dialog's save: the form is checked first (the kit shows what is missing,
// and nothing is sent), then the action runs with the values while `saving`
// is on; a failure is an error toast and leaves the dialog as it was.
import type { FormInstance } from 'antd';
import { useState } from 'react';
import { toast } from './toast';

export function useFormSubmit<V>(form: FormInstance<V>, action: (values: V) => Promise<void>) {
  const [saving, setSaving] = useState(false);
  const submit = async () => {
    let values: V;
    try {
      values = await form.validateFields();
    } catch {
      return;
    }
    setSaving(true);
    try {
      await action(values);
    } catch (error) {
      toast.failure(error);
    } finally {
      setSaving(false);
    }
  };
  return { saving, submit };
}
