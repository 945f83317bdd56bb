// Page logic of the MCP access page: the known clients, the manual
// configuration snippet, the scope text parser and the token row texts.
import type { McpCapability, McpToken } from '../../services/records/mcp';

export interface KnownClient {
  name: string;
  configFile: string;
  color: string;
  multiInstance: boolean;
}

export const KNOWN_CLIENTS: readonly KnownClient[] = [
  { name: 'Claude Code', configFile: '~/.claude.json', color: '#D97706', multiInstance: true },
  { name: 'Codex', configFile: '~/.codex/config.toml', color: '#10B981', multiInstance: false },
  { name: 'Cursor', configFile: '~/.cursor/mcp.json', color: '#3B82F6', multiInstance: false },
  { name: 'Cline', configFile: '~/.cline/mcp.json', color: '#06B6D4', multiInstance: false },
  { name: 'Zed Editor', configFile: '~/.config/zed/settings.json', color: '#8B5CF6', multiInstance: false },
  { name: 'OpenCode', configFile: '~/.config/opencode/opencode.json', color: '#F59E0B', multiInstance: false },
];

// The bridge's file name; the page shows its full path once the program
// has named the folder it runs from (the bridge lies beside it).
export const BRIDGE_PROGRAM = 'orvanta-mcp';

// The local MCP endpoint's port is configured outside this program, so the
// snippet names what goes there instead of guessing a number.
export const PORT_PLACEHOLDER = '<本地 MCP 端点端口>';
export const TOKEN_PLACEHOLDER = '<签发的 scoped token>';

// The client configuration for any other client; names both variables the
// bridge needs, so a client using it does not start a bridge that exits at once.
export function manualSnippet(command: string): string {
  return JSON.stringify(
    {
      mcpServers: {
        orvanta: {
          command,
          env: {
            ORVANTA_MCP_PORT: PORT_PLACEHOLDER,
            ORVANTA_MCP_TOKEN: TOKEN_PLACEHOLDER,
          },
        },
      },
    },
    null,
    2,
  );
}

// The only write capability whose switch starts off.
const OFF_BY_DEFAULT = 'ppc_apply_optimization';

export function capabilityEnabledByDefault(key: string): boolean {
  return key !== OFF_BY_DEFAULT;
}

export function capabilityKind(write: boolean): string {
  return write ? '写·审批' : '只读';
}

export function capabilityOptionLabel(capability: Pick<McpCapability, 'key' | 'write'>): string {
  return `${capability.key}（${capabilityKind(capability.write)}）`;
}

// A blank scope means all stores (no list sent); otherwise the comma-separated
// parts, trimmed, without empty ones.
export function parseStoreScope(text: string | undefined): string[] | undefined {
  if (text === undefined || text.trim() === '') return undefined;
  const parts = text
    .split(',')
    .map((part) => part.trim())
    .filter((part) => part !== '');
  return parts.length > 0 ? parts : undefined;
}

export function activeTokenCount(tokens: readonly Pick<McpToken, 'revoked'>[]): number {
  return tokens.filter((token) => !token.revoked).length;
}

// The small line under a token's name: its capabilities and its store scope.
export function tokenScopeLine(token: Pick<McpToken, 'capabilities' | 'storeScope'>): string {
  const scope = token.storeScope && token.storeScope.length > 0 ? ` · ${token.storeScope.length} 店铺` : ' · 全部店铺';
  return `${token.capabilities.join(', ')}${scope}`;
}

export interface IssueFormValues {
  name: string;
  capabilities: string[];
  storeScope?: string;
}

export interface IssueArgs {
  name: string;
  capabilities: string[];
  storeScope?: string[];
}

export function buildIssueArgs(values: IssueFormValues): IssueArgs {
  return {
    name: values.name,
    capabilities: [...values.capabilities],
    storeScope: parseStoreScope(values.storeScope),
  };
}
