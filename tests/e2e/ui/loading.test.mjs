// Tables on the real window say "empty" only once their answer is in and
// empty: while the first answer is on its way they show the busy state. And
// the header's store switcher follows a store's edits at once.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PageDriver } from './page.mjs';

let driver;
const issuedIds = [];
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

// Records every text a table's empty row shows from now on, however briefly.
const WATCH_EMPTY = `window.__ovEmpty = [];
  const look = () => { for (const row of document.querySelectorAll(".ant-table-placeholder")) {
    const text = row.textContent.trim(); if (text && T.visible(row)) window.__ovEmpty.push(text); } };
  if (!window.__ovEmptyWatch) { window.__ovEmptyWatch = new MutationObserver(() => look());
    window.__ovEmptyWatch.observe(document.body, { childList: true, subtree: true, characterData: true }); }
  return true;`;
const emptySeen = () => page('return window.__ovEmpty;');

// Visits `route` from the settings page, with the empty rows watched from before it is left.
async function visit(route) {
  await driver.navigate('#/settings');
  await waitPage('return !!document.querySelector("[data-testid=settings-menu]");', (v) => v === true);
  await page(WATCH_EMPTY);
  await driver.navigate(route);
}

before(async () => {
  driver = await PageDriver.startSeeded();
  await driver.resize(1280, 800);
  const issued = await driver.invoke('issue_mcp_token', { name: 'E2E 加载', capabilities: ['profit_query'] });
  assert.ok(issued.ok, JSON.stringify(issued));
  issuedIds.push(issued.ok.id);
});

after(async () => {
  if (!driver) return;
  for (const id of issuedIds) await driver.invoke('revoke_mcp_token', { id }).catch(() => {});
  await driver.endSeeded();
});

test('the dashboard shows no "no stores" text before its stores arrive, on every visit', async () => {
  const stores = (await driver.invoke('list_stores', {})).ok;
  for (let visitCount = 0; visitCount < 3; visitCount += 1) {
    await visit('#/');
    await waitPage('return document.querySelectorAll("[data-testid=overview-table] tbody tr.ant-table-row").length;', (n) => n === stores.length);
    assert.deepEqual(await emptySeen(), []);
  }
});

test('the MCP page shows no "暂无数据" before its capabilities and tokens arrive', async () => {
  await visit('#/mcp');
  await waitPage('return document.querySelectorAll("[data-testid=mcp-capabilities] tbody tr.ant-table-row").length;', (n) => n === 7);
  await waitPage('return document.querySelectorAll("[data-testid=mcp-tokens] tbody tr.ant-table-row").length;', (n) => n >= 1);
  assert.deepEqual(await emptySeen(), []);
});

test('a store renamed in the store center shows its new name in the header\'s switcher at once', async () => {
  const store = (await driver.invoke('list_stores', {})).ok[0];
  const label = (name) => `${name}（${store.countryCode}）`;
  const renamed = `${store.displayName}·新名`;
  // The store chosen in the header.
  await page('T.click("[data-testid=store-switcher]"); return true;');
  await waitPage(`return T.click(".ant-dropdown-menu-item", ${JSON.stringify(label(store.displayName))});`, (ok) => ok === true);
  await waitPage('return document.querySelector("[data-testid=store-switcher-label]").textContent;', (t) => t === label(store.displayName));

  await driver.navigate('#/stores');
  const row = `[...document.querySelectorAll("[data-testid=store-table] tbody tr")].find((r) => r.textContent.includes(${JSON.stringify(store.displayName)}))`;
  await waitPage(`return T.click("button", "编辑", ${row});`, (ok) => ok === true);
  const dialog = 'T.modal("编辑店铺")';
  await waitPage(`return ${dialog}?.querySelector("#displayName")?.value;`, (v) => v === store.displayName);
  await driver.type(`${dialog}.querySelector("#displayName")`, renamed);
  await page(`return T.click("button", "保存", ${dialog});`);
  await waitPage('return T.toasts();', (t) => t.includes('已保存店铺'));

  await waitPage('return document.querySelector("[data-testid=store-switcher-label]").textContent;', (t) => t === label(renamed), 15000);
  await page('T.click("[data-testid=store-switcher]"); return true;');
  const items = await waitPage(
    'return [...document.querySelectorAll(".ant-dropdown-menu-item")].filter((i) => T.visible(i)).map((i) => i.textContent);',
    (list) => Array.isArray(list) && list.includes(label(renamed)),
  );
  assert.ok(!items.includes(label(store.displayName)), JSON.stringify(items));
  await page('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;');
});

test('an empty answer does show the empty text', async () => {
  await driver.invoke('clear_demo_data');
  await visit('#/');
  await waitPage('return [...document.querySelectorAll("[data-testid=overview-table] .ant-table-placeholder")].map((r) => r.textContent.trim());',
    (texts) => Array.isArray(texts) && texts.includes('暂无店铺，去店铺中心添加授权'));
});
