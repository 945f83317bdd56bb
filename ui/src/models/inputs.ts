// Page logic of the model configuration: editor state, the inputs sent to the
// model commands and the labels shown for kinds and protocols.
import type {
  AiModel,
  AiModelInput,
  ProviderAccount,
  ProviderAccountInput,
  ProviderConfigTest,
  ProviderProtocol,
} from '../services/records/models';
import type { AiProfile } from './profile';
import { presetKeyForEndpoint } from './profile';
import { ANTHROPIC_DEFAULT_BASE, CUSTOM_PRESET_KEY, OPENAI_DEFAULT_BASE, PRESETS, findPreset, presetOrCustom } from './presets';

export const MODEL_KINDS: { value: string; label: string }[] = [
  { value: 'chat', label: '对话 Chat' },
  { value: 'reasoning', label: '推理 Reasoning' },
  { value: 'image', label: '图像 Image' },
  { value: 'video', label: '视频 Video' },
  { value: 'music', label: '音乐 Music' },
  { value: 'tts', label: '语音 TTS' },
];

export const PROTOCOL_OPTIONS: { value: ProviderProtocol; label: string }[] = [
  { value: 'openai', label: 'OpenAI 兼容（/chat/completions）' },
  { value: 'anthropic', label: 'Anthropic 原生（/v1/messages）' },
];

export function kindLabel(kind: string): string {
  return MODEL_KINDS.find((entry) => entry.value === kind)?.label ?? kind;
}

export function protocolTag(protocol: string): string {
  return protocol === 'anthropic' ? 'Anthropic' : 'OpenAI 兼容';
}

// What an account card says about its address: the stored endpoint, or the
// official address the protocol falls back to when none is stored.
export function endpointCaption(account: Pick<ProviderAccount, 'endpoint' | 'protocol'>): string {
  const endpoint = account.endpoint?.trim() ?? '';
  if (endpoint !== '') return endpoint;
  return account.protocol === 'anthropic'
    ? `Anthropic 官方端点 ${ANTHROPIC_DEFAULT_BASE}`
    : `OpenAI 官方端点 ${OPENAI_DEFAULT_BASE}`;
}

// The usual beginning of the vendors' keys, as the key field's placeholder.
export function keyPlaceholder(protocol: string, editing: boolean): string {
  if (editing) return '留空 = 保留原 Key';
  return protocol === 'anthropic' ? 'sk-ant-...' : 'sk-...';
}

export interface EditorState {
  presetKey: string;
  name: string;
  protocol: ProviderProtocol;
  endpoint: string;
  // Typed by the operator only; never filled from a stored account.
  apiKey: string;
}

export function presetExtra(presetKey: string): string {
  return JSON.stringify({ presetKey });
}

// The preset remembered in an account's extra text; undefined when the text
// is not JSON or names no known preset.
export function presetKeyFromExtra(extra: string | null | undefined): string | undefined {
  if (!extra) return undefined;
  try {
    const parsed: unknown = JSON.parse(extra);
    if (typeof parsed !== 'object' || parsed === null) return undefined;
    const key = (parsed as Record<string, unknown>).presetKey;
    return typeof key === 'string' && findPreset(key) ? key : undefined;
  } catch {
    return undefined;
  }
}

export function applyPreset(state: EditorState, presetKey: string): EditorState {
  const preset = presetOrCustom(presetKey);
  return { ...state, presetKey: preset.key, protocol: preset.protocol, endpoint: preset.baseUrl ?? '', name: preset.label };
}

export function newEditorState(): EditorState {
  return applyPreset({ presetKey: '', name: '', protocol: 'openai', endpoint: '', apiKey: '' }, PRESETS[0].key);
}

export function editorStateFor(account: ProviderAccount): EditorState {
  return {
    presetKey: presetKeyFromExtra(account.extra) ?? CUSTOM_PRESET_KEY,
    name: account.name,
    protocol: account.protocol === 'anthropic' ? 'anthropic' : 'openai',
    endpoint: account.endpoint ?? '',
    apiKey: '',
  };
}

function optionalTrimmed(value: string): string | undefined {
  const trimmed = value.trim();
  return trimmed === '' ? undefined : trimmed;
}

// Undefined when the name is blank (nothing may be sent).
export function buildAccountInput(state: EditorState, id?: string): ProviderAccountInput | undefined {
  const name = state.name.trim();
  if (name === '') return undefined;
  return {
    id,
    name,
    protocol: state.protocol,
    endpoint: optionalTrimmed(state.endpoint),
    apiKey: optionalTrimmed(state.apiKey),
    extra: presetExtra(state.presetKey),
  };
}

// Undefined when no key was typed: a test needs the key in the field.
export function buildConfigTest(state: EditorState): ProviderConfigTest | undefined {
  const apiKey = state.apiKey.trim();
  if (apiKey === '') return undefined;
  return {
    protocol: state.protocol,
    endpoint: optionalTrimmed(state.endpoint),
    apiKey,
    model: findPreset(state.presetKey)?.defaultModel,
  };
}

// Undefined when the model id is blank.
export function buildModelInput(accountId: string, kind: string, model: string, displayName: string): AiModelInput | undefined {
  const id = model.trim();
  if (id === '') return undefined;
  return { accountId, kind, model: id, displayName: optionalTrimmed(displayName) };
}

export function suggestedModels(account: ProviderAccount | undefined): string[] {
  return findPreset(presetKeyFromExtra(account?.extra))?.models ?? [];
}

export function modelsOf(models: AiModel[], accountId: string): AiModel[] {
  return models.filter((model) => model.accountId === accountId);
}

// The account of an imported profile and the chat model to add under it.
export function importInputs(profile: AiProfile): { account: ProviderAccountInput; model?: string } {
  const endpoint = optionalTrimmed(profile.baseUrl);
  const presetKey = presetKeyForEndpoint(profile.protocol, endpoint ?? '');
  return {
    account: {
      name: profile.name.trim(),
      protocol: profile.protocol,
      endpoint,
      apiKey: profile.apiKey.trim(),
      extra: presetExtra(presetKey),
    },
    model: optionalTrimmed(profile.model),
  };
}
