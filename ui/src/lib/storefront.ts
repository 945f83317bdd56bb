// Amazon storefront links of a marketplace's country code.
const DOMAINS: Record<string, string> = {
  US: 'www.amazon.com',
  CA: 'www.amazon.ca',
  MX: 'www.amazon.com.mx',
  BR: 'www.amazon.com.br',
  UK: 'www.amazon.co.uk',
  GB: 'www.amazon.co.uk',
  DE: 'www.amazon.de',
  FR: 'www.amazon.fr',
  IT: 'www.amazon.it',
  ES: 'www.amazon.es',
  NL: 'www.amazon.nl',
  SE: 'www.amazon.se',
  PL: 'www.amazon.pl',
  BE: 'www.amazon.com.be',
  JP: 'www.amazon.co.jp',
  AU: 'www.amazon.com.au',
  IN: 'www.amazon.in',
  AE: 'www.amazon.ae',
  SA: 'www.amazon.sa',
  SG: 'www.amazon.sg',
  TR: 'www.amazon.com.tr',
};

export function storefrontDomain(countryCode?: string | null): string {
  return DOMAINS[(countryCode ?? '').toUpperCase()] ?? DOMAINS.US;
}

export function productUrl(asin: string, countryCode?: string | null): string {
  return `https://${storefrontDomain(countryCode)}/dp/${encodeURIComponent(asin)}`;
}

export function searchUrl(term: string, countryCode?: string | null): string {
  return `https://${storefrontDomain(countryCode)}/s?k=${encodeURIComponent(term)}`;
}

// The country code of the store a record belongs to, from the page's store list.
export function recordCountry(
  storeId: string | null | undefined,
  stores: readonly { id: string; countryCode: string }[],
): string | undefined {
  if (!storeId) return undefined;
  return stores.find((store) => store.id === storeId)?.countryCode;
}
