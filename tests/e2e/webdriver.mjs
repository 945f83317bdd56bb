// A small W3C WebDriver client for WebKitWebDriver: enough to start the
// program, run scripts in its page and end the session.
import { lockHolder, until } from './program.mjs';

const DRIVER = process.env.ORVANTA_E2E_DRIVER;
const APP = process.env.ORVANTA_E2E_APP;
// The key under which WebDriver hands over a reference to a page element.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

async function call(method, path, body) {
  const response = await fetch(`${DRIVER}${path}`, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(answer.value)}`);
  return answer.value;
}

// A program that outlived its session (seen once its web process had
// crashed: the driver answered "invalid session id" and ended nothing) holds
// the data folder, and the driver's every later launch is refused and its
// session start hangs. It is ended before the next launch, once it has had
// the time a program that is just ending needs.
async function endLeftOverProgram() {
  const waited = await until('the data folder to be let go of', () => lockHolder() === null, 5000).catch(() => false);
  if (waited) return;
  const pid = lockHolder();
  if (!pid) return;
  console.warn(`e2e: program ${pid} outlived its session and still holds the data folder; ending it`);
  try {
    process.kill(pid, 'SIGKILL');
  } catch {
    // already gone
  }
  await until('the left-over program to end', () => lockHolder() === null, 30000);
}

export class Session {
  static async start() {
    await endLeftOverProgram();
    // No browserName: the driver launches our program with automation allowed.
    const value = await call('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: APP, args: [] } } },
    });
    return new Session(value.sessionId);
  }

  constructor(id) {
    this.id = id;
  }

  url() {
    return call('GET', `/session/${this.id}/url`);
  }

  refresh() {
    return call('POST', `/session/${this.id}/refresh`, {});
  }

  execute(script, args = []) {
    return call('POST', `/session/${this.id}/execute/sync`, { script, args });
  }

  // Runs `invoke(cmd, args)` in the page and returns {ok: value} or {err: rejection}.
  invoke(cmd, args) {
    return call('POST', `/session/${this.id}/execute/async`, {
      script: `const done = arguments[arguments.length - 1];
        window.__ORVANTA__.invoke(arguments[0], arguments[1]).then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ err: e }));`,
      args: [cmd, args ?? {}],
    });
  }

  // How long an asynchronous script may run before the driver gives up on it.
  setScriptTimeout(ms) {
    return call('POST', `/session/${this.id}/timeouts`, { script: ms });
  }

  executeAsync(script, args = []) {
    return call('POST', `/session/${this.id}/execute/async`, { script, args });
  }

  // Clicks an element (as a script answered it) the way the pointer would, once
  // it is in view and nothing covers it.
  click(element) {
    const id = element?.[ELEMENT];
    if (!id) throw new Error(`not an element: ${JSON.stringify(element)}`);
    return call('POST', `/session/${this.id}/element/${id}/click`, {});
  }

  // Sends input source actions (keys, pointer) to the window.
  actions(actions) {
    return call('POST', `/session/${this.id}/actions`, { actions });
  }

  async waitFor(script, predicate, timeoutMs = 60000) {
    const deadline = Date.now() + timeoutMs;
    let last;
    while (Date.now() < deadline) {
      try {
        last = await this.execute(script);
        if (predicate(last)) return last;
      } catch (error) {
        last = error;
      }
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    throw new Error(`timed out waiting; last value: ${String(last && last.message ? last.message : JSON.stringify(last))}`);
  }

  end() {
    return call('DELETE', `/session/${this.id}`);
  }
}
