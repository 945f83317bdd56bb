import { ExternalLink as ExternalIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { productUrl, recordCountry } from '../lib/storefront';
import { toast } from '../lib/toast';
import { opener } from '../shell';

// Opens a page with the desktop's launcher. When that fails a link's page
// says so as a warning with a hint; a caller that names its own text shows
// it as an error.
export function openExternal(url: string, unopened?: string): void {
  opener.openUrl(url).catch(() => (unopened === undefined ? toast.warning('无法打开链接，请手动复制到浏览器') : toast.error(unopened)));
}

// A record's product page on the storefront of the record's store.
export function openProductPage(
  asin: string,
  storeId: string | null | undefined,
  stores: readonly { id: string; countryCode: string }[],
  unopened = '无法打开链接',
): void {
  openExternal(productUrl(asin, recordCountry(storeId, stores)), unopened);
}

// A vendor page opened with the desktop's launcher.
export function ExternalLink({ href, children }: { href: string; children: ReactNode }) {
  return (
    <a
      href={href}
      onClick={(event) => {
        event.preventDefault();
        openExternal(href);
      }}
      className="inline-flex items-center gap-1"
    >
      {children}
      <ExternalIcon size={12} />
    </a>
  );
}
