// MCP capabilities and scoped tokens as the MCP commands answer them.

export interface McpCapability {
  key: string;
  title: string;
  description: string;
  write: boolean;
}

// One listed token; the token text itself is never part of it.
export interface McpToken {
  id: string;
  name: string;
  capabilities: string[];
  // Store ids the token is limited to; null means all stores.
  storeScope: string[] | null;
  revoked: boolean;
  createdAt: string;
  lastUsedAt: string | null;
}

// The answer of issuing a token: the only time its plain text is seen.
export interface IssuedMcpToken {
  id: string;
  name: string;
  token: string;
}
