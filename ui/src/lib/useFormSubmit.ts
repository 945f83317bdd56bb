// A dialog's save: the form is checked first (the kit shows what is missing,
// nothing is sent, and the first field in error is scrolled into view and
// focused, since in a low window it may sit below the fold), then the action
// runs with the values while `saving` is on; a failure is an error toast and
// leaves the dialog as it was.
import type { FormInstance } from 'antd';
import { useState } from 'react';
import { toast } from './toast';

export function useFormSubmit<V>(form: FormInstance<V>, action: (values: V) => Promise<void>) {
  const [saving, setSaving] = useState(false);
  const submit = async () => {
    let values: V;
    try {
      values = await form.validateFields();
    } catch (failure) {
      const first = (failure as { errorFields?: { name: (string | number)[] }[] } | undefined)?.errorFields?.[0];
      if (first) form.scrollToField(first.name, { block: 'center', focus: true });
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
