// The frame, onboarding, dashboard and store center on the real window
// against the real database.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { PageDriver } from './page.mjs';

let driver;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);
const reload = () => driver.reload();
const navigate = (hash) => driver.navigate(hash);
const pickOption = (rootExpr, fieldId, optionText) => driver.pickOption(rootExpr, fieldId, optionText);

before(async () => {
  driver = await PageDriver.start();
  // Start from a first start: no welcome flag, no stores.
  await driver.invoke('delete_config', { key: 'onboarding_seen' });
  await driver.invoke('clear_demo_data');
  const stores = await driver.invoke('list_stores', {});
  for (const store of stores.ok ?? []) await driver.invoke('delete_store', { id: store.id });
  await reload();
});

after(async () => {
  if (driver) await driver.end().catch(() => {});
});

test('first start shows the welcome dialog; "稍后再说" writes the flag and it stays away', async () => {
  await waitPage('return T.visible(document.querySelector("[data-testid=welcome-dialog]"));', (v) => v === true);
  // The absent flag is the answer the page looks for, not a failure to show.
  assert.deepEqual(await page('return T.toasts();'), []);
  assert.equal(await page('return T.click("[data-testid=welcome-later]");'), true);
  await waitPage('return !T.visible(document.querySelector("[data-testid=welcome-dialog]"));', (v) => v === true);
  assert.deepEqual(await driver.invoke('get_config', { key: 'onboarding_seen' }), { ok: '1' });

  await driver.invoke('set_config', { key: 'onboarding_seen', value: 'yes' });
  await reload();
  await new Promise((resolve) => setTimeout(resolve, 1500));
  assert.equal(await page('return T.visible(document.querySelector("[data-testid=welcome-dialog]"));'), false);
});

test('with no stores the switcher reads "未接入店铺" without a badge', async () => {
  await waitPage('return document.querySelector("[data-testid=store-switcher-label]").textContent;', (t) => t === '未接入店铺');
  assert.equal(await page('return !!document.querySelector("[data-testid=store-count]");'), false);
});

test('the connect wizard validates only on save and adds a store', async () => {
  await page('T.click("[data-tour=help] button"); return true;');
  await waitPage('return T.click(".ant-dropdown-menu-item", "接入亚马逊店铺");', (ok) => ok === true);
  const wizard = 'document.querySelector("[data-testid=connect-wizard]")';
  await waitPage(`return T.visible(${wizard});`, (v) => v === true);
  for (let i = 0; i < 3; i += 1) assert.equal(await page(`return T.click("button", "下一步", ${wizard});`), true);
  assert.equal(await page(`return T.click("button", "保存并接入", ${wizard});`), true);
  const errors = await waitPage(`return T.errors(${wizard});`, (e) => Array.isArray(e) && e.length >= 5);
  for (const text of ['请输入店铺名', '请选择站点', '请输入 client_id', '请输入 client_secret', '请输入 refresh token']) {
    assert.ok(errors.includes(text), `${text} in ${JSON.stringify(errors)}`);
  }

  await pickOption(wizard, 'marketplaceId', 'DE · ');
  const filled = await waitPage(
    `const w = ${wizard}; return [w.querySelector('#region').value, w.querySelector('#currency').value];`,
    (v) => v[0] !== '',
  );
  assert.deepEqual(filled, ['EU', 'EUR']);
  await driver.type(`${wizard}.querySelector('#displayName')`, '测试店铺 · 德国');
  await driver.type(`${wizard}.querySelector('#lwaClientId')`, 'amzn1.application-oa2-client.e2e');
  await driver.type(`${wizard}.querySelector('#lwaClientSecret')`, 'amzn1.oa2-cs.v1.e2e');
  await driver.type(`${wizard}.querySelector('#refreshToken')`, 'Atzr|e2e');
  assert.equal(await page(`return T.click("button", "保存并接入", ${wizard});`), true);
  await waitPage(`return ${wizard}.textContent.includes('店铺已接入！');`, (v) => v === true);
  assert.equal(await driver.session.execute('return window.location.hash;'), '#/stores');
  await waitPage('return document.querySelector("[data-testid=store-count]")?.textContent;', (t) => t === '1');
  await page(`return T.click("button", "开始使用", ${wizard});`);
  await waitPage('return document.querySelector("[data-testid=store-table]")?.textContent.includes("测试店铺 · 德国");', (v) => v === true);
});

test('a rejected command shows the payload message as a toast', async () => {
  await page('T.click("button", "添加店铺授权"); return true;');
  const dialog = 'T.modal("添加店铺授权")';
  await waitPage(`return !!${dialog};`, (v) => v === true);
  await pickOption(dialog, 'marketplaceId', 'US · ');
  await driver.type(`${dialog}.querySelector('#displayName')`, '   ');
  await driver.type(`${dialog}.querySelector('#lwaClientId')`, 'id');
  await driver.type(`${dialog}.querySelector('#lwaClientSecret')`, 'secret');
  await driver.type(`${dialog}.querySelector('#refreshToken')`, 'token');
  await page(`return T.click("button", "授权并保存", ${dialog});`);
  await waitPage('return T.toasts();', (t) => Array.isArray(t) && t.includes('参数无效: 店铺名称不能为空'));
  assert.equal(await page(`return !!${dialog};`), true, 'the dialog stays open');
  await new Promise((resolve) => setTimeout(resolve, 500));
  const shown = (await page('return T.toasts();')).filter((text) => text === '参数无效: 店铺名称不能为空');
  assert.equal(shown.length, 1, 'the failure is shown once');
  await page(`return T.click("button", "取消", ${dialog});`);
});

test('deleting the store selected in the switcher returns it to "全部店铺"', async () => {
  await page('T.click("[data-testid=store-switcher]"); return true;');
  await waitPage('return T.click(".ant-dropdown-menu-item", "测试店铺 · 德国（DE）");', (ok) => ok === true);
  await waitPage('return document.querySelector("[data-testid=store-switcher-label]").textContent;', (t) => t === '测试店铺 · 德国（DE）');

  await page('const row = [...document.querySelectorAll("[data-testid=store-table] tbody tr")].find((r) => r.textContent.includes("测试店铺")); return T.click("button", "删除", row);');
  await waitPage('return T.click(".ant-popconfirm-buttons button", "删除");', (ok) => ok === true);
  await waitPage('return T.toasts();', (t) => t.includes('已删除店铺'));
  await waitPage('return document.querySelector("[data-testid=store-switcher-label]").textContent;', (t) => t === '未接入店铺');
  await page('T.click("[data-testid=store-switcher]"); return true;');
  await page('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;');
  assert.equal((await driver.invoke('list_stores', {})).ok.length, 0);
});

test('seeding from the welcome dialog fills the switcher and the dashboard, then the tour walks its steps', async () => {
  await driver.invoke('delete_config', { key: 'onboarding_seen' });
  await reload();
  await navigate('#/');
  await waitPage('return T.visible(document.querySelector("[data-testid=welcome-dialog]"));', (v) => v === true);
  await page('return T.click("[data-testid=welcome-demo]");');
  await waitPage('return T.toasts();', (t) => t.some((x) => x === '已载入演示数据：3 店铺 · 9 商品，14 页均可探索'));
  await waitPage('return document.querySelector("[data-testid=store-count]")?.textContent;', (t) => t === '3');
  // The dashboard under the dialog counts the seeded stores without a page change.
  assert.equal(await driver.session.execute('return window.location.hash;'), '#/');
  await waitPage('return document.querySelector("[data-testid=dashboard-line]")?.textContent;', (t) => typeof t === 'string' && t.startsWith('跨 3 个店铺 · 3 个站点聚合'));

  // The keyboard starts on the tour's first step.
  await waitPage('return document.activeElement?.closest(".ant-tour") ? document.activeElement.textContent.trim() : null;', (t) => t === '下一步');
  const titles = [];
  for (let step = 0; step < 5; step += 1) {
    titles.push(await waitPage('return document.querySelector(".ant-tour:not(.ant-tour-hidden) .ant-tour-title")?.textContent;', (t) => typeof t === 'string' && !titles.includes(t)));
    const button = step < 4 ? '下一步' : '结束导览';
    assert.equal(await page(`return T.click(".ant-tour button", ${JSON.stringify(button)});`), true);
  }
  assert.deepEqual(titles, ['30 秒认识界面', '多店切换器', '14 个业务模块', '全局日期范围', '随时找帮助']);

  // The dashboard reads the seeded stores after a fresh visit.
  await navigate('#/stores');
  await navigate('#/');
  await waitPage('return document.querySelector("[data-testid=dashboard-line]")?.textContent;', (t) => typeof t === 'string' && t.startsWith('跨 3 个店铺 · 3 个站点聚合'));
  const rows = await waitPage('return document.querySelectorAll("[data-testid=overview-table] tbody tr.ant-table-row").length;', (n) => n === 3);
  assert.equal(rows, 3);

  await driver.screenshot('dashboard-demo');
});

test('the theme button cycles light, system, dark and sets data-theme', async () => {
  const state = 'return [document.querySelector("[data-testid=theme-button]").dataset.themeChoice, document.documentElement.dataset.theme];';
  assert.deepEqual(await page(state), ['light', 'light']);
  await page('T.click("[data-testid=theme-button]"); return true;');
  const system = await waitPage(state, (s) => s[0] === 'system');
  const prefersDark = await page('return matchMedia("(prefers-color-scheme: dark)").matches;');
  assert.equal(system[1], prefersDark ? 'dark' : 'light');
  await page('T.click("[data-testid=theme-button]"); return true;');
  assert.deepEqual(await waitPage(state, (s) => s[0] === 'dark'), ['dark', 'dark']);
});

test('with "跟随系统" the page follows the desktop portal\'s colour scheme as it changes', async () => {
  const setScheme = (value) =>
    execFileSync('gdbus', ['call', '--session', '--dest', 'org.freedesktop.portal.Desktop', '--object-path',
      '/org/freedesktop/portal/desktop', '--method', 'org.orvanta.TestPortal.SetColorScheme', String(value)]);
  const state = 'return [document.querySelector("[data-testid=theme-button]").dataset.themeChoice, document.documentElement.dataset.theme];';
  await waitPage(`if (document.querySelector("[data-testid=theme-button]").dataset.themeChoice !== "system") T.click("[data-testid=theme-button]");
    return document.querySelector("[data-testid=theme-button]").dataset.themeChoice;`, (choice) => choice === 'system');
  setScheme(1);
  assert.deepEqual(await waitPage(state, (s) => s[1] === 'dark'), ['system', 'dark']);
  setScheme(2);
  assert.deepEqual(await waitPage(state, (s) => s[1] === 'light'), ['system', 'light']);
  setScheme(0);
});

test('the window buttons maximize, restore and minimize the window', async () => {
  const maximized = async () => (await driver.invoke('plugin:window|is_maximized')).ok;
  assert.equal(await maximized(), false);
  assert.equal(await page('return T.click("button[aria-label=最大化]");'), true);
  await waitPage('return !!document.querySelector("button[aria-label=还原]");', (v) => v === true);
  assert.equal(await maximized(), true);
  assert.equal(await page('return T.click("button[aria-label=还原]");'), true);
  await waitPage('return !!document.querySelector("button[aria-label=最大化]");', (v) => v === true);
  assert.equal(await maximized(), false);

  assert.equal(await page('return T.click("button[aria-label=最小化]");'), true);
  await driver.session.waitFor('return true;', () => true);
  let minimized = false;
  for (let i = 0; i < 50 && !minimized; i += 1) {
    minimized = (await driver.invoke('plugin:window|is_minimized')).ok === true;
    if (!minimized) await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.equal(minimized, true);
});

test('the close button hides the window to the tray and the program stays', async () => {
  assert.deepEqual(await driver.invoke('plugin:window|is_visible'), { ok: true });
  await page('T.click("button[aria-label=关闭]"); return true;');
  await driver.session.waitFor('return true;', () => true);
  assert.deepEqual(await driver.invoke('plugin:window|is_visible'), { ok: false });
  const role = await driver.invoke('get_current_role');
  assert.equal(typeof role.ok, 'string', 'the program still answers');
});
