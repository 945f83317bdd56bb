// Shared driver of the UI end-to-end tests: starts the program, installs small
// page helpers (find by text, click, read toasts), and offers navigation,
// clicking with the pointer, typing with the keyboard, option picking and
// screenshots.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { lockHolder, visibleWindowsOf } from '../program.mjs';
import { Session } from '../webdriver.mjs';

export const ARTIFACTS = process.env.ORVANTA_E2E_ARTIFACTS ?? join(tmpdir(), 'orvanta-e2e-artifacts');

// Runs SQL on the program's database beside the running program (the database is in WAL mode).
export function sql(text) {
  execFileSync('sqlite3', ['-cmd', '.timeout 10000', join(process.env.ORVANTA_E2E_DATA, 'app.db'), text]);
}

// `count` rows numbered 0..count-1 as `n`, each given to the store `n % 3` of the demonstration stores.
export const numberedForDemo = (count) => `WITH RECURSIVE seq(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM seq WHERE n < ${count - 1}),
  demo(k, id) AS (SELECT row_number() OVER (ORDER BY id) - 1, id FROM store WHERE display_name LIKE '【演示】%' AND deleted_at IS NULL)`;

// WebDriver's key values of the keys the tests press.
export const KEY = { tab: '\uE004', enter: '\uE007', escape: '\uE00C', backspace: '\uE003', control: '\uE009', right: '\uE014' };

// Saves the X window argv[1] as the PNG file argv[2].
const CAPTURE = `
import sys, gi
gi.require_version('Gdk', '3.0')
gi.require_version('GdkX11', '3.0')
from gi.repository import Gdk, GdkX11
window = GdkX11.X11Window.foreign_new_for_display(Gdk.Display.get_default(), int(sys.argv[1]))
Gdk.pixbuf_get_from_window(window, 0, 0, window.get_width(), window.get_height()).savev(sys.argv[2], 'png', [], [])
`;

const HELPERS = `
window.__ovT = {
  visible(el) { return !!el && el.getClientRects().length > 0; },
  byText(selector, text, root) {
    return [...(root || document).querySelectorAll(selector)].find((el) => el.textContent.trim() === text && window.__ovT.visible(el));
  },
  modal(title) {
    return [...document.querySelectorAll('.ant-modal')].find((m) => window.__ovT.visible(m) &&
      [...m.querySelectorAll('.ant-modal-title')].some((t) => t.textContent.includes(title)));
  },
  click(selector, text, root) {
    const el = text === undefined ? (root || document).querySelector(selector) : window.__ovT.byText(selector, text, root);
    if (!el) return false;
    el.click();
    return true;
  },
  // Nothing is appearing or leaving and no finite animation runs: a dialog
  // has finished opening, a toast has settled (the kit marks an element about
  // to appear, before its animation starts, with a class ending in
  // -appear-prepare, -enter-start and the like). A mark left in what is no
  // longer drawn (a button's loading icon in a dialog that closed while the
  // icon was appearing) never ends and moves nothing.
  still() {
    const moving = document.querySelectorAll('[class*="-appear-"], [class*="-enter-"], [class*="-leave-"]');
    return ![...moving].some((el) => window.__ovT.visible(el)) &&
      document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity);
  },
  // An element as a short text, to say in a failure where the focus is.
  describe(el) {
    if (!el || el === document.body) return String(el && 'body');
    const expanded = el.getAttribute('aria-expanded');
    return el.tagName.toLowerCase() + (el.id ? '#' + el.id : '') + (expanded === null ? '' : '[aria-expanded=' + expanded + ']');
  },
  errors(root) {
    return [...root.querySelectorAll('.ant-form-item-explain-error')].map((e) => e.textContent.trim());
  },
  toasts() {
    return [...document.querySelectorAll('.ant-message-notice')].map((n) => n.textContent.trim());
  },
  // Every toast shown since the last forgetToasts(), gone or not: under load
  // a toast may have left before a test gets to read it.
  shownToasts: [],
  forgetToasts() {
    window.__ovT.shownToasts = [];
    return true;
  },
};
// The kit may put a toast's element in the page more than once (it moves it):
// each element counts once.
const seen = new WeakSet();
new MutationObserver((changes) => {
  for (const added of changes.flatMap((change) => [...change.addedNodes]))
    if (added instanceof Element)
      for (const notice of [added, ...added.querySelectorAll('.ant-message-notice')])
        if (notice.matches('.ant-message-notice') && !seen.has(notice)) {
          seen.add(notice);
          window.__ovT.shownToasts.push(notice.textContent.trim());
        }
}).observe(document.body, { childList: true, subtree: true });
return true;`;

// What a page script answers when the page no longer has the helpers: the
// page was loaded anew (a reload, or the web process ended and the program
// loaded it again), so whatever a test set up in it is gone.
const GONE = '__ovT gone';
const WITH_HELPERS = `const T = window.__ovT; if (!T) return ${JSON.stringify(GONE)};`;

function samePage(value) {
  if (value === GONE) throw new Error('the page was loaded anew (its helpers are gone): the web process ended or the page reloaded');
  return value;
}

export class PageDriver {
  // Starts the program and waits for its page and bridge.
  static async start() {
    const session = await Session.start();
    const driver = new PageDriver(session);
    await session.waitFor('return document.readyState === "complete" && !!window.__ORVANTA__;', (ready) => ready === true);
    await driver.helpers();
    return driver;
  }

  // Starts the program on a known footing: onboarding done and the
  // demonstration data freshly seeded, then the page reloaded.
  static async startSeeded() {
    const driver = await PageDriver.start();
    await driver.invoke('set_config', { key: 'onboarding_seen', value: '1' });
    await driver.invoke('clear_demo_data');
    const seeded = await driver.invoke('seed_demo_data');
    if (!seeded.ok) throw new Error(`seed_demo_data failed: ${JSON.stringify(seeded)}`);
    await driver.reload();
    return driver;
  }

  // Ends a startSeeded() run: the demonstration stores go, with every row
  // the tests wrote under them.
  async endSeeded() {
    await this.invoke('clear_demo_data').catch(() => {});
    await this.end().catch(() => {});
  }

  constructor(session) {
    this.session = session;
  }

  // Installs the helpers once in the page that is loaded now (their observer too).
  helpers() {
    return this.session.waitFor(`if (window.__ovT) return true; ${HELPERS}`, (ok) => ok === true);
  }

  // Runs `body` in the page with `T` bound to the helpers; fails at once when
  // the page has been loaded anew since they were installed.
  async page(body) {
    return samePage(await this.session.execute(`${WITH_HELPERS} ${body}`));
  }

  async waitPage(body, predicate, timeoutMs) {
    return samePage(await this.session.waitFor(`${WITH_HELPERS} ${body}`, (value) => value === GONE || predicate(value), timeoutMs));
  }

  invoke(cmd, args) {
    return this.session.invoke(cmd, args);
  }

  async reload() {
    await this.session.refresh();
    await this.session.waitFor('return document.readyState === "complete" && !!window.__ORVANTA__;', (ok) => ok === true);
    await this.helpers();
    await this.waitPage('return !!document.querySelector("[data-tour=sidebar]");', (ok) => ok === true);
  }

  navigate(hash) {
    return this.page(`window.location.hash = ${JSON.stringify(hash)}; return true;`);
  }

  // Opens the kit's select holding the element `#fieldId` inside `rootExpr`
  // and clicks the first visible option whose text starts with `optionText`.
  async pickOption(rootExpr, fieldId, optionText) {
    await this.page(`const root = ${rootExpr};
      const select = root.querySelector('#${fieldId}').closest('.ant-select');
      select.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
      return true;`);
    await this.waitPage(
      `const option = [...document.querySelectorAll('.ant-select-item-option')].find((o) => T.visible(o) && o.textContent.startsWith(${JSON.stringify(optionText)}));
       if (!option) return false; option.click(); return true;`,
      (ok) => ok === true,
    );
  }

  // Presses keys one after another (a string stands for its characters, a line
  // break for Enter, a number for that many milliseconds of waiting) as the
  // keyboard would, in one run of real key strokes.
  press(...keys) {
    const actions = keys.flatMap((key) =>
      typeof key === 'number'
        ? [{ type: 'pause', duration: key }]
        : [...key].map((c) => (c === '\n' ? KEY.enter : c)).flatMap((value) => [
            { type: 'keyDown', value },
            { type: 'keyUp', value },
          ]),
    );
    return this.session.actions([{ type: 'key', id: 'keyboard', actions }]);
  }

  // Clicks the element `expr` (a page expression, with `T` bound) with the
  // pointer, once it shows with nothing over it and the page is still (a
  // dialog may still be opening).
  async click(expr) {
    const element = await this.waitPage(
      `const el = ${expr};
       if (!el || !T.visible(el) || !T.still()) return null;
       el.scrollIntoView({ block: "nearest" });
       const r = el.getBoundingClientRect();
       const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
       return top && el.contains(top) ? el : null;`,
      (found) => found !== null,
    );
    await this.session.click(element);
  }

  // Types `text` into the field `fieldExpr` (a page expression, with `T` bound)
  // as a seller does: a click into it (see click()), everything in it selected
  // (Ctrl+A) and typed over, or deleted when `text` is empty. Waits until the
  // field shows the text; `typedInto` is then `fieldExpr`.
  async type(fieldExpr, text) {
    // The field typed into last: where the next keys go.
    this.typedInto = fieldExpr;
    await this.click(fieldExpr);
    await this.session.actions([
      {
        type: 'key',
        id: 'keyboard',
        actions: [
          { type: 'keyDown', value: KEY.control },
          { type: 'keyDown', value: 'a' },
          { type: 'keyUp', value: 'a' },
          { type: 'keyUp', value: KEY.control },
        ],
      },
    ]);
    await this.press(text === '' ? KEY.backspace : text);
    const shown = `const field = ${fieldExpr}; const focus = document.activeElement;
      return { value: field?.value, focus: focus === field ? "the field" : focus?.outerHTML.slice(0, 120) };`;
    const last = await this.waitPage(shown, (now) => now.value === text).catch(() => this.page(shown));
    if (last.value !== text) throw new Error(`typed ${JSON.stringify(text)}, the field shows ${JSON.stringify(last)}`);
  }

  // Resizes the program's window to `width` x `height` and waits until the page has that size.
  async resize(width, height) {
    await fetch(`${process.env.ORVANTA_E2E_DRIVER}/session/${this.session.id}/window/rect`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ width, height }),
    });
    await this.waitPage(`return [window.innerWidth, window.innerHeight];`, (size) => size[0] === width && size[1] === height, 15000);
  }

  // Writes a PNG of the window into the artifacts folder; answers its path.
  // The window is read from the X server: painted without acceleration (as
  // on this GPU-less desktop), WebKit answers the driver's screenshot only
  // once the page paints again, and a page at rest never does.
  async screenshot(name) {
    // Let the page paint what the last step changed before the window is captured.
    await this.session.executeAsync(`const done = arguments[arguments.length - 1];
      requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 300)));`);
    const [window] = visibleWindowsOf(lockHolder());
    if (!window) throw new Error('the program shows no window to capture');
    mkdirSync(ARTIFACTS, { recursive: true });
    const path = join(ARTIFACTS, `${name}.png`);
    execFileSync('/usr/bin/python3', ['-c', CAPTURE, window, path], { timeout: 60000 });
    return path;
  }

  end() {
    return this.session.end();
  }
}
