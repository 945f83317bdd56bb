import { describe, expect, it } from 'vitest';
import type { ProviderAccount } from '../services/records/models';
import {
  applyPreset,
  buildAccountInput,
  buildConfigTest,
  buildModelInput,
  editorStateFor,
  endpointCaption,
  importInputs,
  kindLabel,
  newEditorState,
  presetKeyFromExtra,
  suggestedModels,
} from './inputs';
import { PRESETS } from './presets';
import { parseProfile } from './profile';

const ACCOUNT: ProviderAccount = {
  id: 'a1',
  name: 'DeepSeek 官方',
  endpoint: 'https://api.deepseek.com/v1',
  protocol: 'openai',
  extra: '{"presetKey":"deepseek"}',
  hasKey: true,
  createdAt: '2025-01-01 00:00:00',
  updatedAt: '2025-01-01 00:00:00',
};

describe('preset table', () => {
  it('holds sixteen presets with unique keys; only anthropic and custom lack a base, only custom a key page', () => {
    expect(PRESETS).toHaveLength(16);
    expect(new Set(PRESETS.map((p) => p.key)).size).toBe(16);
    expect(PRESETS.filter((p) => !p.baseUrl).map((p) => p.key)).toEqual(['anthropic', 'custom']);
    expect(PRESETS.filter((p) => !p.keyPage).map((p) => p.key)).toEqual(['custom']);
    for (const p of PRESETS) if (p.baseUrl) expect(new URL(p.baseUrl).protocol).toBe('https:');
  });
});

describe('editor state', () => {
  it('a new account starts on the Anthropic preset with empty endpoint and key', () => {
    expect(newEditorState()).toEqual({ presetKey: 'anthropic', name: 'Anthropic Claude', protocol: 'anthropic', endpoint: '', apiKey: '' });
  });

  it('choosing a preset sets protocol, endpoint and name but keeps the typed key', () => {
    const state = applyPreset({ ...newEditorState(), apiKey: 'sk-x' }, 'qwen');
    expect(state).toEqual({
      presetKey: 'qwen',
      name: '阿里通义千问 Qwen',
      protocol: 'openai',
      endpoint: 'https://dashscope.aliyuncs.com/compatible-mode/v1',
      apiKey: 'sk-x',
    });
    expect(applyPreset(state, 'custom').endpoint).toBe('');
  });

  it.each([
    ['{"presetKey":"deepseek"}', 'deepseek'],
    ['not json', 'custom'],
    ['{"presetKey":"nope"}', 'custom'],
    ['"deepseek"', 'custom'],
    ['null', 'custom'],
    [null, 'custom'],
  ])('editing an account with extra %j opens preset %s, with an empty key', (extra, presetKey) => {
    const state = editorStateFor({ ...ACCOUNT, extra });
    expect(state.presetKey).toBe(presetKey);
    expect(state.apiKey).toBe('');
    expect(state.endpoint).toBe('https://api.deepseek.com/v1');
  });

  it('a stored account without endpoint opens with an empty field', () => {
    expect(editorStateFor({ ...ACCOUNT, endpoint: null }).endpoint).toBe('');
    expect(presetKeyFromExtra(undefined)).toBeUndefined();
  });
});

describe('account input', () => {
  it('trims, leaves blank endpoint and key out and remembers the preset', () => {
    const input = buildAccountInput({ presetKey: 'custom', name: ' 本地 ', protocol: 'openai', endpoint: '  ', apiKey: '   ' }, 'a1');
    expect(input).toEqual({ id: 'a1', name: '本地', protocol: 'openai', endpoint: undefined, apiKey: undefined, extra: '{"presetKey":"custom"}' });
  });

  it('a blank name builds nothing', () => {
    expect(buildAccountInput({ ...newEditorState(), name: ' \t' })).toBeUndefined();
  });

  it('a new account carries no id and the trimmed key', () => {
    const input = buildAccountInput({ ...newEditorState(), apiKey: ' sk-ant-1 ' });
    expect(input?.id).toBeUndefined();
    expect(input?.apiKey).toBe('sk-ant-1');
  });
});

describe('connection test input', () => {
  it.each([
    [{ ...newEditorState(), apiKey: ' k ' }, { protocol: 'anthropic', endpoint: undefined, apiKey: 'k', model: 'claude-sonnet-4-6' }],
    [
      { ...applyPreset(newEditorState(), 'custom'), endpoint: ' http://127.0.0.1:9/v1 ', apiKey: 'k' },
      { protocol: 'openai', endpoint: 'http://127.0.0.1:9/v1', apiKey: 'k', model: undefined },
    ],
  ])('%#', (state, expected) => {
    expect(buildConfigTest(state)).toEqual(expected);
  });

  it('a blank key builds nothing', () => {
    expect(buildConfigTest({ ...newEditorState(), apiKey: '  ' })).toBeUndefined();
  });
});

describe('endpoint caption', () => {
  it.each([
    ['anthropic', null, 'Anthropic 官方端点 https://api.anthropic.com'],
    ['anthropic', '  ', 'Anthropic 官方端点 https://api.anthropic.com'],
    ['openai', null, 'OpenAI 官方端点 https://api.openai.com/v1'],
    ['openai', 'http://127.0.0.1:9/v1', 'http://127.0.0.1:9/v1'],
  ])('%s with endpoint %j', (protocol, endpoint, caption) => {
    expect(endpointCaption({ protocol, endpoint })).toBe(caption);
  });
});

describe('model input and labels', () => {
  it.each([
    [' gpt-4o ', '', { accountId: 'a1', kind: 'chat', model: 'gpt-4o', displayName: undefined }],
    ['gpt-4o', ' 主力 ', { accountId: 'a1', kind: 'chat', model: 'gpt-4o', displayName: '主力' }],
  ])('model %j display %j', (model, display, expected) => {
    expect(buildModelInput('a1', 'chat', model, display)).toEqual(expected);
  });

  it('a blank model id builds nothing', () => {
    expect(buildModelInput('a1', 'chat', '  ', 'x')).toBeUndefined();
  });

  it('kinds outside the six show raw', () => {
    expect(kindLabel('tts')).toBe('语音 TTS');
    expect(kindLabel('embedding')).toBe('embedding');
  });

  it('suggestions come from the account preset, none for custom or unknown', () => {
    expect(suggestedModels(ACCOUNT)).toEqual(['deepseek-chat', 'deepseek-reasoner']);
    expect(suggestedModels({ ...ACCOUNT, extra: 'x' })).toEqual([]);
    expect(suggestedModels(undefined)).toEqual([]);
  });
});

describe('profile import inputs', () => {
  const parsed = (data: Record<string, unknown>) => {
    const result = parseProfile(JSON.stringify({ kind: 'ai.profile', v: 1, data }));
    if (!result.ok) throw new Error(result.error);
    return result.profile;
  };

  it('Claude-Code in mixed case files under the anthropic preset', () => {
    const { account, model } = importInputs(parsed({ name: 'CC', provider: 'Claude-Code', model: 'claude-sonnet-4-6', apiKey: 'sk-ant-1' }));
    expect(account).toEqual({ name: 'CC', protocol: 'anthropic', endpoint: undefined, apiKey: 'sk-ant-1', extra: '{"presetKey":"anthropic"}' });
    expect(model).toBe('claude-sonnet-4-6');
  });

  it.each([
    ['https://api.siliconflow.cn/v1', 'siliconflow'],
    ['https://llm.internal.example/v1', 'custom'],
  ])('baseUrl %s gets preset %s', (baseUrl, presetKey) => {
    const { account } = importInputs(parsed({ name: 'X', provider: 'openai', model: 'm', apiKey: 'k', baseUrl }));
    expect(account.endpoint).toBe(baseUrl);
    expect(JSON.parse(account.extra ?? '')).toEqual({ presetKey });
  });
});
