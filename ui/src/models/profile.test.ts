import { describe, expect, it } from 'vitest';
import { detectProtocol, parseProfile, presetKeyForEndpoint } from './profile';

const profile = (data: unknown, extra: Record<string, unknown> = {}) =>
  JSON.stringify({ kind: 'ai.profile', v: 1, data, ...extra });

const DATA = { name: 'DS', provider: 'deepseek', model: 'deepseek-chat', apiKey: 'sk-1', baseURL: 'https://api.deepseek.com/v1' };

describe('parseProfile refusals, in order', () => {
  it.each([
    ['', '内容为空'],
    ['   \n ', '内容为空'],
    ['[1, 2]', '不是 JSON 对象'],
    ['"text"', '不是 JSON 对象'],
    ['null', '不是 JSON 对象'],
    [JSON.stringify({ v: 1, data: DATA }), '不是 ai.profile 协议（kind=缺失）'],
    [JSON.stringify({ kind: 'other', v: 1, data: DATA }), '不是 ai.profile 协议（kind=other）'],
    [JSON.stringify({ kind: 7, v: 1, data: DATA }), '不是 ai.profile 协议（kind=7）'],
    [profile(DATA, { v: '1' }), '不支持的协议版本 v1（本应用支持 v1）'],
    [profile(DATA, { v: 2 }), '不支持的协议版本 v2（本应用支持 v1）'],
    [JSON.stringify({ kind: 'ai.profile', v: 1 }), 'data 字段缺失或非对象'],
    [profile([DATA]), 'data 字段缺失或非对象'],
    [profile({ ...DATA, name: '  ' }), '缺少必填字段（name / provider / model）'],
    [profile({ ...DATA, provider: 42 }), '缺少必填字段（name / provider / model）'],
    [profile({ ...DATA, model: undefined }), '缺少必填字段（name / provider / model）'],
    [profile({ ...DATA, apiKey: '' }), '缺少 apiKey（导入账号需要 API Key）'],
    [profile({ ...DATA, apiKey: 12345 }), '缺少 apiKey（导入账号需要 API Key）'],
  ])('%j → %s', (text, error) => {
    expect(parseProfile(text)).toEqual({ ok: false, error });
  });

  it('a text that is not JSON names the parser message', () => {
    const result = parseProfile('{kind:');
    expect(result.ok).toBe(false);
    if (!result.ok) expect(result.error).toMatch(/^不是有效的 JSON：.+/);
  });
});

describe('parseProfile recognised', () => {
  it('keeps the raw texts and picks the first present base key', () => {
    const result = parseProfile(profile({ ...DATA, baseURL: undefined, baseUrl: 'https://b', base_url: 'https://c' }));
    expect(result).toEqual({
      ok: true,
      profile: { name: 'DS', provider: 'deepseek', model: 'deepseek-chat', apiKey: 'sk-1', baseUrl: 'https://b', protocol: 'openai' },
    });
  });

  it.each([
    [{ baseURL: 'https://a', baseUrl: 'https://b' }, 'https://a'],
    [{ base_url: 'https://c' }, 'https://c'],
    [{}, ''],
  ])('base address of %j is %s', (bases, expected) => {
    const { baseURL: _dropped, ...rest } = DATA;
    const result = parseProfile(profile({ ...rest, ...bases }));
    expect(result.ok && result.profile.baseUrl).toBe(expected);
  });
});

describe('detectProtocol', () => {
  it.each([
    ['Claude-Code', 'x', 'anthropic'],
    [' ANTHROPIC ', 'x', 'anthropic'],
    ['claude_code', 'x', 'anthropic'],
    ['my-anthropic-proxy', 'x', 'anthropic'],
    ['openai', 'claude-sonnet-4-6', 'anthropic'],
    ['openai', ' Claude-3 ', 'anthropic'],
    ['openrouter', 'anthropic/claude-sonnet-4-6', 'openai'],
    ['deepseek', 'deepseek-chat', 'openai'],
  ])('provider %j model %j → %s', (provider, model, protocol) => {
    expect(detectProtocol(provider, model)).toBe(protocol);
  });
});

describe('presetKeyForEndpoint', () => {
  it.each([
    ['anthropic', 'https://api.deepseek.com/v1', 'anthropic'],
    ['openai', 'https://api.deepseek.com', 'deepseek'],
    ['openai', '  HTTPS://API.MOONSHOT.CN/v1/ ', 'moonshot'],
    ['openai', 'https://openrouter.ai/api/v1', 'openrouter'],
    ['openai', 'https://generativelanguage.googleapis.com/v1beta/openai/', 'gemini'],
    ['openai', 'http://127.0.0.1:8080/v1', 'custom'],
    ['openai', '', 'custom'],
  ] as const)('%s at %j → %s', (protocol, endpoint, key) => {
    expect(presetKeyForEndpoint(protocol, endpoint)).toBe(key);
  });
});
