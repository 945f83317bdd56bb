import { describe, expect, it } from 'vitest';
import {
  activeTokenCount,
  buildIssueArgs,
  capabilityEnabledByDefault,
  capabilityOptionLabel,
  KNOWN_CLIENTS,
  manualSnippet,
  parseStoreScope,
  tokenScopeLine,
} from './logic';

describe('parseStoreScope', () => {
  it.each([
    [undefined, undefined],
    ['', undefined],
    ['   \t ', undefined],
    [' , ,store-1 ,, ', ['store-1']],
    ['store-1, store-2', ['store-1', 'store-2']],
    ['store-1,store-1', ['store-1', 'store-1']],
    [',, ,', undefined],
  ])('%j gives %j', (text, expected) => {
    expect(parseStoreScope(text)).toEqual(expected);
  });
});

describe('buildIssueArgs', () => {
  it('passes name and capabilities and leaves a blank scope out', () => {
    const args = buildIssueArgs({ name: 'Claude Code', capabilities: ['profit_query'], storeScope: '  ' });
    expect(args).toEqual({ name: 'Claude Code', capabilities: ['profit_query'], storeScope: undefined });
    expect(JSON.parse(JSON.stringify(args))).not.toHaveProperty('storeScope');
  });

  it('turns the scope text into its ids', () => {
    expect(buildIssueArgs({ name: 'x', capabilities: ['list_stores', 'store_metrics'], storeScope: 's1, s2' })).toEqual({
      name: 'x',
      capabilities: ['list_stores', 'store_metrics'],
      storeScope: ['s1', 's2'],
    });
  });
});

describe('token rows', () => {
  it.each([
    [{ capabilities: ['profit_query', 'list_stores'], storeScope: null }, 'profit_query, list_stores · 全部店铺'],
    [{ capabilities: ['profit_query'], storeScope: [] }, 'profit_query · 全部店铺'],
    [{ capabilities: ['profit_query'], storeScope: ['s1', 's2'] }, 'profit_query · 2 店铺'],
    [{ capabilities: [], storeScope: ['s1'] }, ' · 1 店铺'],
  ])('%j reads %j', (token, expected) => {
    expect(tokenScopeLine(token)).toBe(expected);
  });

  it('counts only tokens that are not revoked', () => {
    expect(activeTokenCount([{ revoked: false }, { revoked: true }, { revoked: false }])).toBe(2);
    expect(activeTokenCount([])).toBe(0);
  });
});

describe('capabilities', () => {
  it('labels options by kind and starts only the optimisation switch off', () => {
    expect(capabilityOptionLabel({ key: 'listing_generate', write: true })).toBe('listing_generate（写·审批）');
    expect(capabilityOptionLabel({ key: 'list_stores', write: false })).toBe('list_stores（只读）');
    expect(capabilityEnabledByDefault('ppc_apply_optimization')).toBe(false);
    expect(capabilityEnabledByDefault('listing_generate')).toBe(true);
  });
});

describe('manual snippet', () => {
  it('is two-space JSON naming the bridge and both of its variables', () => {
    const snippet = manualSnippet('/opt/Orvanta "x"/bin/orvanta-mcp');
    const parsed = JSON.parse(snippet);
    expect(parsed).toEqual({
      mcpServers: {
        orvanta: {
          command: '/opt/Orvanta "x"/bin/orvanta-mcp',
          env: { ORVANTA_MCP_PORT: expect.any(String), ORVANTA_MCP_TOKEN: '<签发的 scoped token>' },
        },
      },
    });
    expect(parsed.mcpServers.orvanta.env.ORVANTA_MCP_PORT).not.toBe('');
    expect(snippet).toContain('"command": "/opt/Orvanta \\"x\\"/bin/orvanta-mcp"');
    expect(snippet.split('\n')[1]).toBe('  "mcpServers": {');
  });

  it('marks only Claude Code as multi-instance', () => {
    expect(KNOWN_CLIENTS.filter((client) => client.multiInstance).map((client) => client.name)).toEqual(['Claude Code']);
  });
});
