// The display text of a command rejection: the message of a {code, message}
// payload (also when it arrives as JSON text), otherwise the text itself.

export interface ErrorPayload {
  code: string;
  message: string;
}

function asPayload(value: unknown): ErrorPayload | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const { code, message } = value as Record<string, unknown>;
  if (typeof code === 'string' && code !== '' && typeof message === 'string' && message !== '') return { code, message };
  return undefined;
}

export function parseError(rejection: unknown): ErrorPayload {
  const direct = asPayload(rejection);
  if (direct) return direct;
  const text = typeof rejection === 'string' ? rejection : String(rejection);
  try {
    const parsed = asPayload(JSON.parse(text));
    if (parsed) return parsed;
  } catch {
    // not JSON: the text itself is the message
  }
  return { code: 'UNKNOWN', message: text };
}

export function errorMessage(rejection: unknown): string {
  return parseError(rejection).message;
}
