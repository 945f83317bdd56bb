// Listing drafts and compliance records as the listing commands answer and accept them.

export type ListingDraftStatus = 'draft' | 'generated' | 'confirmed' | 'applied';

export interface ListingDraft {
  id: string;
  storeId: string;
  productName: string;
  targetLocale: string;
  competitorAsins: string | null;
  sellingPoints: string | null;
  targetKeywords: string | null;
  genTitle: string | null;
  genBullets: string | null;
  genSearchTerms: string | null;
  genDescription: string | null;
  // The compliance result as JSON text (a ComplianceResult).
  complianceJson: string | null;
  status: ListingDraftStatus | (string & {});
  modelUsed: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface ListingDraftInput {
  id?: string;
  storeId: string;
  productName: string;
  targetLocale: string;
  competitorAsins?: string;
  sellingPoints?: string;
  targetKeywords?: string;
  genTitle?: string;
  genBullets?: string;
  genSearchTerms?: string;
  genDescription?: string;
}

export type ComplianceLevel = 'pass' | 'warn' | 'fail';

export interface ComplianceCheck {
  label: string;
  level: ComplianceLevel | (string & {});
  detail: string;
}

export interface ComplianceResult {
  passed: boolean;
  checks: ComplianceCheck[];
}

export interface ComplianceInput {
  title: string;
  bullets?: string[];
  searchTerms?: string;
  targetKeywords?: string[];
  targetLocale?: string;
}
