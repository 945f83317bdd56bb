import { toast } from './toast';

export function copyToastText(label: string): string {
  return `已复制${label}`;
}

export async function copyText(text: string, label = ''): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    toast.success(copyToastText(label));
  } catch {
    toast.error('复制失败');
  }
}
