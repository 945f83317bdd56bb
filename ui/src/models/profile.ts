// "ai.profile" (version 1): a provider account exported by other software as
// JSON. Parsing names the first reason a text is refused.
import type { ProviderProtocol } from '../services/records/models';
import { CUSTOM_PRESET_KEY, PRESETS, presetHost } from './presets';

export const PROFILE_KIND = 'ai.profile';
export const PROFILE_VERSION = 1;

export interface AiProfile {
  name: string;
  provider: string;
  model: string;
  apiKey: string;
  // First present of baseURL, baseUrl, base_url; empty when none.
  baseUrl: string;
  protocol: ProviderProtocol;
}

export type ProfileParse = { ok: true; profile: AiProfile } | { ok: false; error: string };

export const PROFILE_PLACEHOLDER = JSON.stringify(
  {
    kind: PROFILE_KIND,
    v: PROFILE_VERSION,
    data: { name: '...', provider: '...', baseURL: '...', apiKey: '...', model: '...' },
  },
  null,
  2,
);

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// A JSON value as the operator would read it in a message.
function asText(value: unknown): string {
  if (typeof value === 'string') return value;
  return JSON.stringify(value) ?? String(value);
}

function textField(data: Record<string, unknown>, key: string): string {
  const value = data[key];
  return typeof value === 'string' ? value : '';
}

const ANTHROPIC_PROVIDERS = new Set(['anthropic', 'claude', 'claude_code', 'claude-code']);

export function detectProtocol(provider: string, model: string): ProviderProtocol {
  const p = provider.trim().toLowerCase();
  if (ANTHROPIC_PROVIDERS.has(p) || p.includes('anthropic') || p.includes('claude')) return 'anthropic';
  if (model.trim().toLowerCase().startsWith('claude-')) return 'anthropic';
  return 'openai';
}

export function parseProfile(text: string): ProfileParse {
  const trimmed = text.trim();
  if (trimmed === '') return { ok: false, error: '内容为空' };
  let root: unknown;
  try {
    root = JSON.parse(trimmed);
  } catch (error) {
    return { ok: false, error: `不是有效的 JSON：${error instanceof Error ? error.message : String(error)}` };
  }
  if (!isObject(root)) return { ok: false, error: '不是 JSON 对象' };
  if (root.kind !== PROFILE_KIND) {
    const kind = root.kind === undefined || root.kind === null ? '缺失' : asText(root.kind);
    return { ok: false, error: `不是 ai.profile 协议（kind=${kind}）` };
  }
  if (root.v !== PROFILE_VERSION) {
    return { ok: false, error: `不支持的协议版本 v${asText(root.v)}（本应用支持 v${PROFILE_VERSION}）` };
  }
  const data = root.data;
  if (!isObject(data)) return { ok: false, error: 'data 字段缺失或非对象' };

  const baseKey = ['baseURL', 'baseUrl', 'base_url'].find((key) => data[key] !== undefined && data[key] !== null);
  const baseUrl = baseKey === undefined ? '' : asText(data[baseKey]);
  const name = textField(data, 'name');
  const provider = textField(data, 'provider');
  const model = textField(data, 'model');
  const apiKey = textField(data, 'apiKey');
  if (name.trim() === '' || provider.trim() === '' || model.trim() === '') {
    return { ok: false, error: '缺少必填字段（name / provider / model）' };
  }
  if (apiKey.trim() === '') return { ok: false, error: '缺少 apiKey（导入账号需要 API Key）' };
  return { ok: true, profile: { name, provider, model, apiKey, baseUrl, protocol: detectProtocol(provider, model) } };
}

// The preset an imported account is filed under: Anthropic by protocol, else the
// first preset whose API host occurs in the endpoint, else the custom one.
export function presetKeyForEndpoint(protocol: ProviderProtocol, endpoint: string): string {
  if (protocol === 'anthropic') return 'anthropic';
  const target = endpoint.trim().toLowerCase();
  if (target === '') return CUSTOM_PRESET_KEY;
  const match = PRESETS.find((preset) => {
    const host = presetHost(preset);
    return host !== undefined && target.includes(host);
  });
  return match?.key ?? CUSTOM_PRESET_KEY;
}
