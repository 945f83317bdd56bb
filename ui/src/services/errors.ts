// The display text of a command rejection: the message of a {code, message}
// payload (also when it arrives as JSON text), otherwise the text itself.

export interface ErrorPayload {
  code: string;
  message: string;
}

// A failed command as the command wrappers pass it on: the payload read from
// the native rejection, the rejection itself, and whether the failure has been
// shown already (so it is shown once, whoever else sees it on its way up).
export class CommandFailure extends Error {
  readonly command: string;
  readonly code: string;
  readonly rejection: unknown;
  shown = false;

  constructor(command: string, rejection: unknown) {
    const payload = parseError(rejection);
    super(payload.message);
    this.name = 'CommandFailure';
    this.command = command;
    this.code = payload.code;
    this.rejection = rejection;
  }
}

function asPayload(value: unknown): ErrorPayload | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const { code, message } = value as Record<string, unknown>;
  if (typeof code === 'string' && code !== '' && typeof message === 'string' && message !== '') return { code, message };
  return undefined;
}

export function parseError(rejection: unknown): ErrorPayload {
  // Read once when the wrapper saw it; an empty text stays empty.
  if (rejection instanceof CommandFailure) return { code: rejection.code, message: rejection.message };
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
