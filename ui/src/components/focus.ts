// Keeping the keyboard's place when an action redraws what had the focus.
//
// A row's action ("处理", "忽略") changes the row once its answer is in: the
// button that was pressed goes, and the browser leaves the focus on the page
// body, from where Tab starts again at the top. Rows carry `data-row-key`
// (the kit's tables set it; lists set it themselves), so the place can be
// found again in the redrawn list.

// How long after the action the list may still be redrawing (a reload runs
// after the action's own answer).
const FOLLOW_MS = 10000;

const CONTROLS = 'button, input, textarea, select, a[href], [tabindex]';

function usable(el: Element): el is HTMLElement {
  return (
    el instanceof HTMLElement &&
    !(el as HTMLButtonElement).disabled &&
    el.tabIndex >= 0 &&
    el.getClientRects().length > 0 &&
    !el.closest('[aria-hidden=true], [inert]')
  );
}

// The focus is nowhere a keyboard user can go on from.
function focusLost(): boolean {
  const active = document.activeElement;
  return !active || active === document.body || !active.isConnected;
}

// A row's control to take the focus: one reading `text` first, else the row's first.
function rowControl(row: Element, text: string): HTMLElement | undefined {
  const controls = [...row.querySelectorAll(CONTROLS)].filter(usable);
  return controls.find((el) => el.textContent?.trim() === text) ?? controls[0];
}

function rowByKey(scope: Element, key: string): Element | undefined {
  return [...scope.querySelectorAll('[data-row-key]')].find((row) => row.getAttribute('data-row-key') === key);
}

// The element that has the focus now, to give it back later; none when the
// focus is on the page body.
export function focusedElement(): HTMLElement | null {
  const active = document.activeElement;
  return active instanceof HTMLElement && active !== document.body ? active : null;
}

// Gives the focus to the first of `candidates` still on the page that takes it;
// answers whether one did.
export function returnFocus(...candidates: (Element | null | undefined)[]): boolean {
  const target = candidates.find((el): el is HTMLElement => !!el && el.isConnected && usable(el));
  target?.focus();
  return !!target;
}

// Follows a row action started from `trigger` inside `scope` (an element that
// stays while the rows are redrawn). When the action is done and the redrawn
// rows have taken the focus away, it goes to the same row's control reading
// as the trigger did (else its first), or the next row's that has one, or an
// earlier row's, or else the scope's first control. Nothing happens when the
// trigger did not have the focus, or when the focus went somewhere on its own.
export function followRowAction(trigger: Element | null, scope: Element | null, done: Promise<unknown>): void {
  if (!trigger || !scope || document.activeElement !== trigger) return;
  const text = trigger.textContent?.trim() ?? '';
  const keys = [...scope.querySelectorAll('[data-row-key]')]
    .filter((row) => row.getClientRects().length > 0)
    .map((row) => row.getAttribute('data-row-key') ?? '');
  const at = keys.indexOf(trigger.closest('[data-row-key]')?.getAttribute('data-row-key') ?? '');
  // The rows to try in order: this one, those after it, then those before it, nearest first.
  const order = at < 0 ? [] : [...keys.slice(at), ...keys.slice(0, at).reverse()];

  void done.then(() => {
    let stop = () => {};
    const place = () => {
      if (!scope.isConnected) return stop();
      if (!focusLost()) {
        // Still on the pressed control: its row has not been redrawn yet.
        if (document.activeElement === trigger) return;
        return stop();
      }
      // No rows drawn while the list is busy: wait for them.
      if (scope.querySelector('[data-row-key]') === null && scope.querySelector('[aria-busy=true], .ant-spin-spinning')) return;
      for (const key of order) {
        const row = rowByKey(scope, key);
        const control = row && rowControl(row, text);
        if (control) {
          control.focus();
          return stop();
        }
      }
      const first = [...scope.querySelectorAll(CONTROLS)].find(usable);
      if (first) {
        first.focus();
        return stop();
      }
    };
    const observer = new MutationObserver(place);
    const timer = window.setTimeout(() => stop(), FOLLOW_MS);
    stop = () => {
      observer.disconnect();
      window.clearTimeout(timer);
    };
    observer.observe(scope, { childList: true, subtree: true });
    place();
  });
}
