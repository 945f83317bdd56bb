// The keyboard on the real window against the demonstration data: row actions
// reached with Tab, form dialogs that focus their first field, submit on Enter
// and close on Escape, confirmations that open on "取消", where the focus goes
// once the tour ends and once the model dialogs close, and an unknown address
// that stays inside the frame.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { KEY, PageDriver } from './page.mjs';

let driver;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

const press = (...keys) => driver.press(...keys);

// What has the focus: its tag, its text (or its field id) and the dialog it is in.
const FOCUSED = `const el = document.activeElement;
  const modal = el?.closest('.ant-modal');
  return { tag: el?.tagName, text: (el?.textContent ?? '').trim(), id: el?.id ?? '',
    dialog: modal?.querySelector('.ant-modal-title')?.textContent ?? modal?.querySelector('.ant-modal-confirm-title')?.textContent ?? null };`;
const focused = () => page(FOCUSED);
const waitFocus = (predicate) => waitPage(FOCUSED, predicate);
const dialogOpen = (title) => `return !!T.modal(${JSON.stringify(title)});`;
const confirmOpen = (title) =>
  `return [...document.querySelectorAll('.ant-modal-confirm')].some((m) => T.visible(m) && m.textContent.includes(${JSON.stringify(title)}));`;
const storeRow = (name) =>
  `[...document.querySelectorAll("[data-testid=store-table] tbody tr")].find((r) => r.textContent.includes(${JSON.stringify(name)}))`;

// Presses Tab until the focus is on a button reading `text` (at most `limit` times); answers the texts passed.
async function tabTo(text, limit = 40) {
  const passed = [];
  for (let i = 0; i < limit; i += 1) {
    await press(KEY.tab);
    const now = await focused();
    passed.push(now.text || now.id || now.tag);
    if (now.tag === 'BUTTON' && now.text === text) return passed;
  }
  assert.fail(`Tab never reached "${text}": ${JSON.stringify(passed)}`);
}

let firstStore;
const providerIds = [];

before(async () => {
  driver = await PageDriver.startSeeded();
  await driver.resize(1280, 800);
  firstStore = (await driver.invoke('list_stores', {})).ok[0].displayName;
  await driver.navigate('#/stores');
  await waitPage(`return !!${storeRow(firstStore)};`, (v) => v === true);
});

after(async () => {
  if (!driver) return;
  const groups = (await driver.invoke('list_store_groups', {})).ok ?? [];
  for (const group of groups.filter((g) => g.name.startsWith('E2E'))) await driver.invoke('delete_store_group', { id: group.id });
  for (const id of providerIds) await driver.invoke('delete_provider_account', { id });
  await driver.endSeeded();
});

test('Tab reaches a store row\'s "编辑" and "删除"; Enter edits, and the edit dialog closes on Escape', async () => {
  await page('document.querySelector("[data-testid=store-center-page] input[type=search]").focus(); return true;');
  await tabTo('编辑');
  assert.equal((await focused()).tag, 'BUTTON');
  await press(KEY.enter);
  await waitPage(dialogOpen('编辑店铺'), (v) => v === true);
  // The dialog opens in its first field, with the store's name in it.
  const field = await waitFocus((f) => f.dialog === '编辑店铺' && f.tag === 'INPUT');
  assert.equal(field.id, 'displayName');
  assert.equal(await page('return document.activeElement.value;'), firstStore);
  await press(KEY.escape);
  await waitPage(dialogOpen('编辑店铺'), (v) => v === false);

  // "删除" follows "编辑"; its pop-up opens on "取消", so Enter keeps the store.
  await page(`${storeRow(firstStore)}.querySelector("button").focus(); return true;`);
  await press(KEY.tab);
  assert.deepEqual(await focused().then((f) => [f.tag, f.text]), ['BUTTON', '删除']);
  await press(KEY.enter);
  const cancel = await waitPage(
    'const el = document.activeElement; return el?.closest(".ant-popconfirm") ? el.textContent.trim() : null;',
    (t) => t !== null,
  );
  assert.equal(cancel, '取消');
  // Tab reaches the pop-up's own "删除" next.
  await press(KEY.tab);
  assert.equal(await page('const el = document.activeElement; return el?.closest(".ant-popconfirm") ? el.textContent.trim() : null;'), '删除');
  await press(KEY.escape);
  await waitPage('return [...document.querySelectorAll(".ant-popconfirm")].some((p) => T.visible(p) && !p.classList.contains("ant-popover-hidden"));', (v) => v === false);
  assert.equal(await page(`return !!${storeRow(firstStore)};`), true);
});

test('"新建分组" opens in its name field, creates on Enter, closes on Escape, and the header lists the new group at once', async () => {
  await page('return T.click("button", "新建分组");');
  await waitPage(dialogOpen('新建分组'), (v) => v === true);
  await waitFocus((f) => f.dialog === '新建分组' && f.tag === 'INPUT' && f.id === 'name');
  await press(KEY.escape);
  await waitPage(dialogOpen('新建分组'), (v) => v === false);

  await page('return T.click("button", "新建分组");');
  await waitFocus((f) => f.dialog === '新建分组' && f.id === 'name');
  // Enter on an empty name shows the error and sends nothing.
  await press(KEY.enter);
  await waitPage('return T.errors(T.modal("新建分组"));', (e) => Array.isArray(e) && e.includes('请输入分组名'));
  await press('E2E Keyboard', KEY.enter);
  await waitPage(dialogOpen('新建分组'), (v) => v === false);
  const groups = (await driver.invoke('list_store_groups', {})).ok.map((g) => g.name);
  assert.ok(groups.includes('E2E Keyboard'), JSON.stringify(groups));

  // The header's group select, without a reload.
  await page('document.querySelector("header [data-tour=store-switcher] .ant-select").dispatchEvent(new MouseEvent("mousedown", { bubbles: true })); return true;');
  const options = await waitPage(
    'return [...document.querySelectorAll(".ant-select-item-option")].filter((o) => T.visible(o)).map((o) => o.textContent);',
    (list) => Array.isArray(list) && list.includes('E2E Keyboard'),
  );
  assert.ok(options.includes('全部分组'));
  await press(KEY.escape);
});

test('destructive confirmations open on "取消": Enter cancels', async () => {
  // The row menu's delete.
  await page(`${storeRow(firstStore)}.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, clientX: 300, clientY: 300 })); return true;`);
  await waitPage('return T.click(".ant-dropdown-menu-item", "删除店铺");', (ok) => ok === true);
  await waitPage(confirmOpen(`确认删除店铺「${firstStore}」？`), (v) => v === true);
  assert.equal((await waitFocus((f) => f.tag === 'BUTTON')).text, '取消');
  await press(KEY.enter);
  await waitPage(confirmOpen(`确认删除店铺「${firstStore}」？`), (v) => v === false);
  assert.equal(await page(`return !!${storeRow(firstStore)};`), true);

  // The settings page's "清除演示数据".
  await driver.navigate('#/settings');
  await waitPage('return T.click(".ant-menu-item", "数据与同步");', (ok) => ok === true, 30000);
  await waitPage('const b = T.byText("button", "清除演示数据"); return !!b && !b.disabled && T.click("button", "清除演示数据");', (ok) => ok === true);
  await waitPage(confirmOpen('清除演示数据？'), (v) => v === true);
  assert.equal((await waitFocus((f) => f.tag === 'BUTTON')).text, '取消');
  await press(KEY.enter);
  await waitPage(confirmOpen('清除演示数据？'), (v) => v === false);
  assert.deepEqual(await driver.invoke('is_demo_seeded'), { ok: true });
});

test('row actions on the monitor, claims and MCP pages and "稍后再说" are buttons Tab can reach', async () => {
  const cases = [
    ['#/monitor', '处理'],
    ['#/reimbursement', '提交索赔'],
  ];
  for (const [route, text] of cases) {
    await driver.navigate(route);
    const tag = await waitPage(`return T.byText("button, a", ${JSON.stringify(text)})?.tagName ?? null;`, (t) => t !== null);
    assert.equal(tag, 'BUTTON', `${route} ${text}`);
  }
  const issued = await driver.invoke('issue_mcp_token', { name: 'E2E keyboard', capabilities: ['profit_query'] });
  assert.ok(issued.ok, JSON.stringify(issued));
  await driver.navigate('#/mcp');
  await waitPage('return T.byText("button, a", "吊销")?.tagName ?? null;', (t) => t === 'BUTTON');
  await driver.invoke('revoke_mcp_token', { id: issued.ok.id });

  await driver.invoke('delete_config', { key: 'onboarding_seen' });
  await driver.reload();
  await waitPage('return T.visible(document.querySelector("[data-testid=welcome-dialog]"));', (v) => v === true);
  assert.equal(await page('return document.querySelector("[data-testid=welcome-later]").tagName;'), 'BUTTON');
  await page('document.querySelector("[data-testid=welcome-connect]").focus(); return true;');
  await press(KEY.tab);
  assert.equal((await focused()).text, '稍后再说');
  await press(KEY.enter);
  await waitPage('return T.visible(document.querySelector("[data-testid=welcome-dialog]"));', (v) => v === false);
  assert.deepEqual(await driver.invoke('get_config', { key: 'onboarding_seen' }), { ok: '1' });
  // The keyboard goes on in the page's content, not from the page body.
  await waitPage('return document.activeElement?.tagName;', (tag) => tag === 'MAIN');
});

// Once `gone` (a page expression) holds and nothing moves: true when the
// focused element `el` meets `wanted` (a page expression of `el`) within a few
// seconds, else where the focus is then. The kit may give the focus back a
// moment after a dialog stops showing, once it has finished leaving.
async function focusReaches(gone, wanted) {
  const where = `if (!(${gone}) || !T.still()) return null;
    const el = document.activeElement;
    return (${wanted}) || { tag: el?.tagName, text: (el?.textContent ?? '').trim().slice(0, 40) };`;
  try {
    return await waitPage(where, (now) => now === true, 10000);
  } catch {
    return page(where);
  }
}

test('ending the tour, by Escape or by "结束导览", leaves the keyboard in the page\'s content', async () => {
  await driver.navigate('#/');
  const tourShown = '[...document.querySelectorAll(".ant-tour")].some((t) => T.visible(t))';
  const ends = [
    ['Escape', () => press(KEY.escape)],
    [
      '结束导览',
      async () => {
        // The tour's own arrow key goes through its steps to the last one.
        for (let i = 0; i < 10 && !(await page('return !!T.byText(".ant-tour button", "结束导览");')); i += 1) await press(KEY.right);
        await driver.click('T.byText(".ant-tour button", "结束导览")');
      },
    ],
  ];
  // Every way that leaves the focus elsewhere, with where it is.
  const astray = [];
  for (const [how, end] of ends) {
    await driver.click('document.querySelector("header button[aria-label=新手引导]")');
    await driver.click('T.byText(".ant-dropdown-menu-item", "功能导览")');
    await waitFocus((f) => f.tag === 'BUTTON' && f.text === '下一步');
    await end();
    const now = await focusReaches(`!${tourShown}`, "!!el?.closest('main')");
    if (now !== true) astray.push([how, now]);
  }
  assert.deepEqual(astray, []);
});

test('the model dialogs give the focus back to their opener on Escape and on "取消", by keyboard and by pointer', async () => {
  const account = await driver.invoke('save_provider_account', { input: { name: 'E2E 焦点服务商', protocol: 'openai' } });
  assert.ok(account.ok, JSON.stringify(account));
  providerIds.push(account.ok);
  await driver.navigate('#/settings');
  await waitPage('return T.click(".ant-menu-item", "模型配置");', (ok) => ok === true, 30000);
  const config = 'document.querySelector("[data-testid=model-config]")';
  const card = `[...document.querySelectorAll("[data-testid=provider-card]")].find((c) => c.textContent.includes("E2E 焦点服务商"))`;
  await waitPage(`return !!${card};`, (v) => v === true);

  // The opener and the title of the dialog it opens.
  const dialogs = [
    [`T.byText("button", "添加服务商", ${config})`, '添加服务商'],
    [`T.byText("button", "粘贴导入", ${config})`, '粘贴导入 AI 配置'],
    [`T.byText("button", "模型", ${card})`, '添加模型'],
  ];
  // How the dialog is closed, and how it was opened: the keyboard presses
  // Enter on the focused opener, the pointer clicks it.
  const closes = [
    ['Escape', 'keyboard', () => press(KEY.escape)],
    [
      '"取消" by keyboard',
      'keyboard',
      async (dialog) => {
        await waitPage(`const b = T.byText("button", "取消", ${dialog}); b?.focus(); return !!b && document.activeElement === b;`, (ok) => ok === true);
        await press(KEY.enter);
      },
    ],
    ['"取消" by pointer', 'pointer', (dialog) => driver.click(`T.byText("button", "取消", ${dialog})`)],
  ];
  // Every dialog and way of closing that leaves the focus elsewhere, with where it is.
  const astray = [];
  for (const [opener, title] of dialogs) {
    const dialog = `T.modal(${JSON.stringify(title)})`;
    for (const [how, opening, close] of closes) {
      if (opening === 'pointer') await driver.click(opener);
      else {
        await waitPage(`const b = ${opener}; b?.focus(); return !!b && document.activeElement === b;`, (ok) => ok === true);
        await press(KEY.enter);
      }
      await waitPage(`const m = ${dialog}; return !!m && m.contains(document.activeElement) && T.still();`, (ok) => ok === true);
      await close(dialog);
      const back = await focusReaches(`!${dialog}`, `el === ${opener}`);
      if (back !== true) astray.push([title, how, back]);
    }
  }
  assert.deepEqual(astray, []);
});

test('an unknown address shows a Chinese not-found page inside the frame, with a way back', async () => {
  await driver.navigate('#/nope');
  await waitPage('return T.visible(document.querySelector("[data-testid=not-found-page]"));', (v) => v === true);
  const frame = await page(`return { text: document.querySelector("[data-testid=not-found-page]").textContent,
    sidebar: T.visible(document.querySelector("[data-tour=sidebar]")),
    windowButtons: ["最小化", "最大化", "关闭"].every((l) => T.visible(document.querySelector("header button[aria-label=" + l + "]"))) };`);
  assert.ok(frame.text.includes('页面不存在'), frame.text);
  assert.equal(frame.sidebar, true);
  assert.equal(frame.windowButtons, true);
  await page('return T.click("button", "回到首页");');
  await waitPage('return window.location.hash;', (hash) => hash === '#/');
});
