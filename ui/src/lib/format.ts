// Display formats shared by every page. The interface is Chinese, so numbers
// are grouped the zh-CN way whatever locale the process runs under.
const GROUPED_0 = new Intl.NumberFormat('zh-CN', { maximumFractionDigits: 0 });
const GROUPED_2 = new Intl.NumberFormat('zh-CN', { maximumFractionDigits: 2 });
const GROUPED_3 = new Intl.NumberFormat('zh-CN', { maximumFractionDigits: 3 });

function present(value: number | null | undefined): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

// A number with thousands separators and at most `decimals` decimals (3100 reads 3,100).
export function grouped(value: number, decimals: 0 | 2 | 3 = 3): string {
  return (decimals === 0 ? GROUPED_0 : decimals === 2 ? GROUPED_2 : GROUPED_3).format(value);
}

// -$1,235 for minus 1235.
export function signedDollar(value: number | null | undefined): string {
  if (!present(value)) return '—';
  return `${value < 0 ? '-' : ''}$${grouped(Math.abs(value), 0)}`;
}

// $-1,235 for minus 1235.
export function dollar(value: number | null | undefined): string {
  if (!present(value)) return '—';
  return `$${grouped(value, 0)}`;
}

// A ratio as a percentage with one decimal.
export function rate(value: number | null | undefined): string {
  if (!present(value)) return '—';
  return `${(value * 100).toFixed(1)}%`;
}

export function orDash(value: string | number | null | undefined): string {
  return value === null || value === undefined || value === '' ? '—' : String(value);
}

// 512 B, 1.5 KB, 12.3 MB.
export function formatBytes(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}
