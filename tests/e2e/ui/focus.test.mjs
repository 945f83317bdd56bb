// Where the keyboard's focus goes on the real window, against the demonstration
// data: after a row action redraws its row, after the issued token is put
// away, on the profit page's formula, and while a form dialog opens.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { KEY, PageDriver } from './page.mjs';

let driver;
const issuedIds = [];
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);
const press = (...keys) => driver.press(...keys);

// What has the focus: its tag, its text, the row it is in and the dialog it is in.
const FOCUSED = `const el = document.activeElement;
  return { tag: el?.tagName, text: (el?.textContent ?? '').trim(), id: el?.id ?? '',
    row: el?.closest('[data-row-key]')?.getAttribute('data-row-key') ?? null,
    dialog: el?.closest('.ant-modal')?.querySelector('.ant-modal-title')?.textContent ?? null };`;
const focused = () => page(FOCUSED);
// The focus lands where `predicate` wants it within a few seconds; the answer, if
// slow, still comes well inside that.
const waitFocus = (predicate) => waitPage(FOCUSED, predicate, 15000);

// Focuses the button reading `text` in the row `key` of the rows under `scope`.
const focusRowButton = (scope, key, text) =>
  page(`const row = [...document.querySelectorAll(${JSON.stringify(`${scope} [data-row-key]`)})]
      .find((r) => r.getAttribute("data-row-key") === ${JSON.stringify(key)});
    const button = T.byText("button", ${JSON.stringify(text)}, row); button.focus(); return document.activeElement === button;`);

const rowKeys = (scope) =>
  `return [...document.querySelectorAll(${JSON.stringify(`${scope} [data-row-key]`)})].filter((r) => T.visible(r))
    .map((r) => [r.getAttribute("data-row-key"), r.textContent]);`;

before(async () => {
  driver = await PageDriver.startSeeded();
  await driver.resize(1280, 800);
});

after(async () => {
  if (!driver) return;
  for (const id of issuedIds) await driver.invoke('revoke_mcp_token', { id }).catch(() => {});
  await driver.endSeeded();
});

test('"处理" on an alert hands the focus to the next alert\'s "处理"', async () => {
  await driver.navigate('#/monitor');
  const lines = await waitPage(rowKeys('[data-testid=alert-list]'), (l) => Array.isArray(l) && l.length === 6);
  assert.ok(lines.every(([, text]) => text.includes('处理')), JSON.stringify(lines));
  const [[first], [second]] = lines;
  assert.equal(await focusRowButton('[data-testid=alert-list]', first, '处理'), true);
  await press(KEY.enter);
  await waitPage('return T.toasts();', (t) => t.includes('已开案，进入案件处理流'));
  const now = await waitFocus((f) => f.tag === 'BUTTON' && f.row !== first);
  assert.deepEqual([now.text, now.row], ['处理', second]);
  // The handled alert no longer offers "处理".
  const handled = (await page(rowKeys('[data-testid=alert-list]'))).find(([key]) => key === first);
  assert.ok(handled[1].includes('处理中'), handled[1]);
});

test('"处理" and "忽略" on a review hand the focus to the next review\'s same action', async () => {
  const store = (await driver.invoke('list_stores', {})).ok[0];
  for (const title of ['焦点差评甲', '焦点差评乙']) {
    const added = await driver.invoke('add_review', { input: { storeId: store.id, rating: 1, title, body: '按键测试', asin: 'B0FOCUS001' } });
    assert.ok(added.ok, JSON.stringify(added));
  }
  await driver.navigate('#/customer');
  const scope = '[data-testid=review-table] tbody';
  const rows = await waitPage(rowKeys(scope), (r) => Array.isArray(r) && r.length === 3 && r.every(([, text]) => text.includes('忽略')));
  const keys = rows.map(([key]) => key);

  assert.equal(await focusRowButton(scope, keys[0], '处理'), true);
  await press(KEY.enter);
  const afterHandle = await waitFocus((f) => f.tag === 'BUTTON' && f.row !== keys[0]);
  assert.deepEqual([afterHandle.text, afterHandle.row], ['处理', keys[1]]);

  assert.equal(await focusRowButton(scope, keys[1], '忽略'), true);
  await press(KEY.enter);
  const afterIgnore = await waitFocus((f) => f.tag === 'BUTTON' && f.row !== keys[1]);
  assert.deepEqual([afterIgnore.text, afterIgnore.row], ['忽略', keys[2]]);
  const statuses = await waitPage(rowKeys(scope), (r) => r.filter(([, text]) => text.includes('忽略') && !text.includes('已忽略')).length === 1);
  assert.equal(statuses.length, 3);
});

test('a form dialog opens with the focus in its first field, never on its close button, and "我已保存" gives it back to the opener', async () => {
  await driver.navigate('#/mcp');
  const opener = '[...document.querySelectorAll(".ant-card")].find((c) => c.querySelector("[data-testid=mcp-tokens]"))';
  await waitPage(`const b = T.byText("button", "签发", ${opener}); if (!b) return false; b.focus(); return document.activeElement === b;`, (ok) => ok === true);
  // Every element the focus visits from here on.
  await page(`window.__ovVisited = [];
    document.addEventListener("focusin", (e) => window.__ovVisited.push({ tag: e.target.tagName, id: e.target.id,
      close: !!e.target.closest(".ant-modal-close"), text: (e.target.getAttribute("aria-label") || e.target.textContent || "").trim() }), true);
    return true;`);
  await press(KEY.enter);
  await waitFocus((f) => f.dialog === '签发 Scoped Token' && f.id === 'name');
  const visited = await page('return window.__ovVisited;');
  assert.deepEqual(visited.filter((v) => v.close), [], JSON.stringify(visited));
  assert.equal(visited.find((v) => v.tag !== 'BUTTON' || v.text !== '签发')?.id, 'name', JSON.stringify(visited));

  await press('E2E 焦点');
  const dialog = 'T.modal("签发 Scoped Token")';
  await driver.pickOption(dialog, 'capabilities', 'list_stores（只读）');
  await page(`return T.click("button", "签发", ${dialog});`);
  await waitPage('return !!T.modal("Token 已签发");', (v) => v === true);
  issuedIds.push((await driver.invoke('list_mcp_tokens')).ok.find((t) => t.name === 'E2E 焦点').id);
  await waitPage('const b = T.byText("button", "我已保存", T.modal("Token 已签发")); b.focus(); return document.activeElement === b;', (ok) => ok === true);
  await press(KEY.enter);
  await waitPage('return !T.modal("Token 已签发");', (v) => v === true);
  const back = await waitFocus((f) => f.tag === 'BUTTON');
  assert.deepEqual([back.text, back.dialog], ['签发', null]);
  assert.equal(await page(`return document.activeElement === T.byText("button", "签发", ${opener});`), true);
});

test('"查看公式" on the profit page is a button Tab reaches, and focusing it shows the formula', async () => {
  const formula = (await driver.invoke('get_active_formula', {})).ok;
  await driver.navigate('#/profit');
  await waitPage('return !!document.querySelector("[data-testid=profit-formula]");', (v) => v === true);
  await page('document.querySelector("#profit-store").focus(); return true;');
  const passed = [];
  for (let i = 0; i < 10 && (await focused()).text !== '查看公式'; i += 1) {
    await press(KEY.tab);
    passed.push((await focused()).text);
  }
  assert.deepEqual(await focused().then((f) => [f.tag, f.text]), ['BUTTON', '查看公式'], JSON.stringify(passed));
  const shown = await waitPage(
    'return [...document.querySelectorAll(".ant-tooltip")].filter((t) => T.visible(t) && !t.classList.contains("ant-tooltip-hidden")).map((t) => t.textContent);',
    (list) => Array.isArray(list) && list.length > 0,
  );
  assert.ok(shown.includes(formula.definition), JSON.stringify(shown));
  await driver.screenshot('profit-formula-focused');
});
