// Provider presets of the account editor: one row per vendor, in the order the
// select lists them. Base and key-page addresses are the vendors' public ones.
import type { ProviderProtocol } from '../services/records/models';

export type PresetGroup = 'intl' | 'cn' | 'aggregator' | 'custom';

export interface ProviderPreset {
  key: string;
  label: string;
  group: PresetGroup;
  protocol: ProviderProtocol;
  // Base address of the vendor's OpenAI-compatible API; absent: the protocol's default (or none).
  baseUrl?: string;
  // The vendor's page where API keys are created.
  keyPage?: string;
  defaultModel?: string;
  models: string[];
}

export const PRESET_GROUPS: { key: PresetGroup; label: string }[] = [
  { key: 'intl', label: '国际大模型' },
  { key: 'cn', label: '国内大模型' },
  { key: 'aggregator', label: '聚合平台（一 Key 多模型）' },
  { key: 'custom', label: '自定义' },
];

// Shown for accounts without an endpoint on the Anthropic protocol.
export const ANTHROPIC_DEFAULT_BASE = 'https://api.anthropic.com';
// Where an OpenAI-compatible account without an endpoint is sent.
export const OPENAI_DEFAULT_BASE = 'https://api.openai.com/v1';
export const EXAMPLE_BASE_URL = 'https://api.example.com/v1';
export const CUSTOM_PRESET_KEY = 'custom';

export const PRESETS: ProviderPreset[] = [
  {
    key: 'anthropic',
    label: 'Anthropic Claude',
    group: 'intl',
    protocol: 'anthropic',
    keyPage: 'https://console.anthropic.com/settings/keys',
    defaultModel: 'claude-sonnet-4-6',
    models: ['claude-opus-4-8', 'claude-opus-4-7', 'claude-sonnet-4-6', 'claude-haiku-4-5-20251001'],
  },
  {
    key: 'openai',
    label: 'OpenAI',
    group: 'intl',
    protocol: 'openai',
    baseUrl: 'https://api.openai.com/v1',
    keyPage: 'https://platform.openai.com/api-keys',
    defaultModel: 'gpt-4o-mini',
    models: ['gpt-4o-mini', 'gpt-4o', 'gpt-4.1', 'gpt-4.1-mini', 'o4-mini', 'o3', 'gpt-5', 'gpt-5-mini'],
  },
  {
    key: 'gemini',
    label: 'Google Gemini',
    group: 'intl',
    protocol: 'openai',
    baseUrl: 'https://generativelanguage.googleapis.com/v1beta/openai',
    keyPage: 'https://aistudio.google.com/app/apikey',
    defaultModel: 'gemini-2.5-flash',
    models: ['gemini-2.5-flash', 'gemini-2.5-pro', 'gemini-2.0-flash', 'gemini-2.0-flash-lite'],
  },
  {
    key: 'xai',
    label: 'xAI Grok',
    group: 'intl',
    protocol: 'openai',
    baseUrl: 'https://api.x.ai/v1',
    keyPage: 'https://console.x.ai',
    defaultModel: 'grok-4',
    models: ['grok-4', 'grok-3', 'grok-3-mini', 'grok-2-vision-1212'],
  },
  {
    key: 'groq',
    label: 'Groq（推理加速）',
    group: 'intl',
    protocol: 'openai',
    baseUrl: 'https://api.groq.com/openai/v1',
    keyPage: 'https://console.groq.com/keys',
    defaultModel: 'llama-3.3-70b-versatile',
    models: ['llama-3.3-70b-versatile', 'llama-3.1-8b-instant', 'openai/gpt-oss-120b', 'moonshotai/kimi-k2-instruct'],
  },
  {
    key: 'deepseek',
    label: 'DeepSeek 深度求索',
    group: 'cn',
    protocol: 'openai',
    baseUrl: 'https://api.deepseek.com/v1',
    keyPage: 'https://platform.deepseek.com/api_keys',
    defaultModel: 'deepseek-chat',
    models: ['deepseek-chat', 'deepseek-reasoner'],
  },
  {
    key: 'qwen',
    label: '阿里通义千问 Qwen',
    group: 'cn',
    protocol: 'openai',
    baseUrl: 'https://dashscope.aliyuncs.com/compatible-mode/v1',
    keyPage: 'https://bailian.console.aliyun.com/?apiKey=1',
    defaultModel: 'qwen-plus',
    models: ['qwen-max', 'qwen-plus', 'qwen-turbo', 'qwen-long', 'qwen2.5-72b-instruct', 'qwen-vl-max'],
  },
  {
    key: 'moonshot',
    label: '月之暗面 Kimi',
    group: 'cn',
    protocol: 'openai',
    baseUrl: 'https://api.moonshot.cn/v1',
    keyPage: 'https://platform.moonshot.cn/console/api-keys',
    defaultModel: 'kimi-k2-0711-preview',
    models: ['kimi-k2-0711-preview', 'moonshot-v1-128k', 'moonshot-v1-32k', 'moonshot-v1-8k'],
  },
  {
    key: 'zhipu',
    label: '智谱 GLM',
    group: 'cn',
    protocol: 'openai',
    baseUrl: 'https://open.bigmodel.cn/api/paas/v4',
    keyPage: 'https://open.bigmodel.cn/usercenter/apikeys',
    defaultModel: 'glm-4.6',
    models: ['glm-4.6', 'glm-4.5-air', 'glm-4-plus', 'glm-4-flash', 'glm-4-air', 'glm-4v-plus'],
  },
  {
    key: 'doubao',
    label: '火山方舟 豆包 Doubao',
    group: 'cn',
    protocol: 'openai',
    baseUrl: 'https://ark.cn-beijing.volces.com/api/v3',
    keyPage: 'https://console.volcengine.com/ark/region:ark+cn-beijing/apiKey',
    defaultModel: 'doubao-pro-32k',
    models: ['doubao-pro-32k', 'doubao-pro-128k', 'doubao-lite-32k', 'doubao-1.5-pro-32k'],
  },
  {
    key: 'ernie',
    label: '百度文心 ERNIE',
    group: 'cn',
    protocol: 'openai',
    baseUrl: 'https://qianfan.baidubce.com/v2',
    keyPage: 'https://console.bce.baidu.com/iam/#/iam/apikey/list',
    defaultModel: 'ernie-4.5-turbo-128k',
    models: ['ernie-4.5-turbo-128k', 'ernie-4.0-8k', 'ernie-4.0-turbo-8k', 'ernie-3.5-8k'],
  },
  {
    key: 'hunyuan',
    label: '腾讯混元 Hunyuan',
    group: 'cn',
    protocol: 'openai',
    baseUrl: 'https://api.hunyuan.cloud.tencent.com/v1',
    keyPage: 'https://console.cloud.tencent.com/hunyuan/api-key',
    defaultModel: 'hunyuan-turbo',
    models: ['hunyuan-turbo', 'hunyuan-pro', 'hunyuan-standard', 'hunyuan-lite'],
  },
  {
    key: 'minimax',
    label: 'MiniMax',
    group: 'cn',
    protocol: 'openai',
    baseUrl: 'https://api.minimaxi.com/v1',
    keyPage: 'https://platform.minimaxi.com/user-center/basic-information/interface-key',
    defaultModel: 'MiniMax-Text-01',
    models: ['MiniMax-Text-01', 'abab6.5s-chat'],
  },
  {
    key: 'siliconflow',
    label: '硅基流动 SiliconFlow（聚合）',
    group: 'aggregator',
    protocol: 'openai',
    baseUrl: 'https://api.siliconflow.cn/v1',
    keyPage: 'https://cloud.siliconflow.cn/account/ak',
    defaultModel: 'deepseek-ai/DeepSeek-V3',
    models: [
      'deepseek-ai/DeepSeek-V3',
      'deepseek-ai/DeepSeek-R1',
      'Qwen/Qwen2.5-72B-Instruct',
      'Qwen/Qwen2.5-7B-Instruct',
      'THUDM/glm-4-9b-chat',
    ],
  },
  {
    key: 'openrouter',
    label: 'OpenRouter（聚合）',
    group: 'aggregator',
    protocol: 'openai',
    baseUrl: 'https://openrouter.ai/api/v1',
    keyPage: 'https://openrouter.ai/keys',
    defaultModel: 'anthropic/claude-sonnet-4-6',
    models: [
      'anthropic/claude-sonnet-4-6',
      'openai/gpt-4o',
      'google/gemini-2.5-flash',
      'deepseek/deepseek-chat',
      'meta-llama/llama-3.3-70b-instruct',
    ],
  },
  {
    key: CUSTOM_PRESET_KEY,
    label: '自定义端点（OpenAI 兼容）',
    group: 'custom',
    protocol: 'openai',
    models: [],
  },
];

export function findPreset(key: string | undefined): ProviderPreset | undefined {
  return key === undefined ? undefined : PRESETS.find((preset) => preset.key === key);
}

// The custom preset, which every unknown key falls back to.
export function presetOrCustom(key: string | undefined): ProviderPreset {
  return findPreset(key) ?? (findPreset(CUSTOM_PRESET_KEY) as ProviderPreset);
}

export function presetHost(preset: ProviderPreset): string | undefined {
  if (!preset.baseUrl) return undefined;
  try {
    return new URL(preset.baseUrl).hostname.toLowerCase();
  } catch {
    return undefined;
  }
}
