// Page-side types beside the generated records (written by hand): shapes the
// page gives to command arguments or answers that no C++ record describes.
// The generated record files re-export them.

// What an AI reply draft answers once the generator is connected.
export interface GeneratedReply {
  aiDraft?: string | null;
}

// The separate arguments of `test_provider_config`, gathered as the page keeps them.
export interface ProviderConfigTest {
  protocol: string;
  endpoint?: string;
  apiKey: string;
  model?: string;
}
