import { ExternalLink as ExternalIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { toast } from '../lib/toast';
import { opener } from '../shell';

export function openExternal(url: string): void {
  opener.openUrl(url).catch(() => toast.warning('无法打开链接，请手动复制到浏览器'));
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
