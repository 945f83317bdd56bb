// Provider accounts and their models, as the model commands answer and accept them.

export type ProviderProtocol = 'anthropic' | 'openai';

export interface ProviderAccount {
  id: string;
  name: string;
  endpoint: string | null;
  // Stored as given: any text, though the page only writes the two protocols.
  protocol: string;
  // Free JSON text; the page keeps {"presetKey": ...} in it.
  extra: string | null;
  hasKey: boolean;
  createdAt: string;
  updatedAt: string;
}

export interface ProviderAccountInput {
  id?: string;
  name: string;
  endpoint?: string;
  protocol: string;
  extra?: string;
  // Absent or blank keeps the stored key.
  apiKey?: string;
}

export interface AiModel {
  id: string;
  accountId: string;
  kind: string;
  model: string;
  displayName: string | null;
  enabled: boolean;
  isDefault: boolean;
  params: string | null;
  extra: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface AiModelInput {
  id?: string;
  accountId: string;
  kind: string;
  model: string;
  displayName?: string;
  params?: string;
  extra?: string;
}

export interface ProviderConfigTest {
  protocol: string;
  endpoint?: string;
  apiKey: string;
  model?: string;
}
