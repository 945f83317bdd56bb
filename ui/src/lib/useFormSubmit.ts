// A dialog's save: the form is checked first (the kit shows what is missing,
// nothing is sent, and the first field in error is scrolled into view and
// focused, since in a low window it may sit below the fold), then the action
// runs with the values as an action of its own (lib/useAction): `saving` is on
// while it runs, and a failure is an error toast that leaves the dialog as it
// was.
import type { FormInstance } from 'antd';
import { useAction, type ActionOptions } from './useAction';

export function useFormSubmit<V>(
  form: FormInstance<V>,
  action: (values: V) => Promise<void>,
  options?: ActionOptions<[V], void>,
) {
  const { busy, run } = useAction(action, options);
  const submit = async () => {
    let values: V;
    try {
      values = await form.validateFields();
    } catch (failure) {
      const first = (failure as { errorFields?: { name: (string | number)[] }[] } | undefined)?.errorFields?.[0];
      if (first) form.scrollToField(first.name, { block: 'center', focus: true });
      return;
    }
    await run(values);
  };
  return { saving: busy, submit };
}
