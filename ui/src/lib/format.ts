// Display formats shared by every page.
const EN_INT = new Intl.NumberFormat('en-US', { maximumFractionDigits: 0 });
const EN_2 = new Intl.NumberFormat('en-US', { maximumFractionDigits: 2 });

function present(value: number | null | undefined): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

// -$1,235 for minus 1235.
export function signedDollar(value: number | null | undefined): string {
  if (!present(value)) return '—';
  return `${value < 0 ? '-' : ''}$${EN_INT.format(Math.abs(value))}`;
}

// $-1,235 for minus 1235.
export function dollar(value: number | null | undefined): string {
  if (!present(value)) return '—';
  return `$${EN_INT.format(value)}`;
}

export function currencySign(currency: string | null | undefined): string {
  switch (currency) {
    case 'EUR':
      return '€';
    case 'GBP':
      return '£';
    case 'JPY':
      return '¥';
    default:
      return '$';
  }
}

export function price(value: number | null | undefined, currency?: string | null): string {
  if (!present(value)) return '—';
  return `${currencySign(currency)}${EN_2.format(value)}`;
}

export function taxAmount(value: number | null | undefined, currency?: string | null): string {
  if (!present(value)) return '—';
  const sign = currency === 'GBP' ? '£' : currency === 'USD' ? '$' : currency === 'JPY' ? '¥' : '€';
  return `${sign}${EN_INT.format(value)}`;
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
