// The frame, the pages and a dialog in the smallest window the program allows
// (900 x 600), against the demonstration data.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PageDriver } from './page.mjs';

let driver;
let longest;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

// Page helper: whether an element lies wholly inside the window.
const IN_VIEW = `const inView = (el) => { const r = el.getBoundingClientRect();
  return r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 && r.right <= window.innerWidth && r.bottom <= window.innerHeight; };`;

before(async () => {
  driver = await PageDriver.startSeeded();
  const stores = (await driver.invoke('list_stores', {})).ok;
  longest = stores.map((store) => `${store.displayName}（${store.countryCode}）`).sort((a, b) => b.length - a.length)[0];
  await driver.reload();
  await driver.resize(900, 600);
});

after(async () => {
  await driver?.endSeeded();
});

const sidebarWidth = 'return Math.round(document.querySelector("[data-tour=sidebar]").getBoundingClientRect().width);';

test('with the longest store name chosen, every header button stays inside a 900 px window', async () => {
  // The sidebar folds by itself in a narrow window.
  await waitPage(sidebarWidth, (width) => width === 60);
  await page('T.click("[data-testid=store-switcher]"); return true;');
  await waitPage(`return T.click(".ant-dropdown-menu-item", ${JSON.stringify(longest)});`, (ok) => ok === true);
  await waitPage('return document.querySelector("[data-testid=store-switcher-label]").textContent;', (t) => t === longest);
  await page('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;');

  const header = await page(`${IN_VIEW}
    const buttons = [...document.querySelectorAll("header button")];
    const label = document.querySelector("[data-testid=store-switcher-label]");
    return {
      labels: buttons.map((b) => b.getAttribute("aria-label") || b.textContent.trim()),
      outside: buttons.filter((b) => !inView(b)).map((b) => b.getAttribute("aria-label") || b.textContent.trim()),
      pageOverflow: document.documentElement.scrollWidth - window.innerWidth,
      cut: label.scrollWidth > label.clientWidth,
      title: label.title,
    };`);
  for (const name of ['最小化', '最大化', '关闭', '设置', '新手引导', '告警通知', '切换侧栏']) {
    assert.ok(header.labels.includes(name), `${name} in ${JSON.stringify(header.labels)}`);
  }
  assert.deepEqual(header.outside, []);
  assert.equal(header.pageOverflow, 0);
  assert.equal(header.cut, true, 'the long label is cut');
  assert.equal(header.title, longest, 'the full name shows on hover');
  await driver.screenshot('narrow-header');

  // Opened by hand, the sidebar floats over the page and the header keeps its place.
  await page('T.click("button[aria-label=切换侧栏]"); return true;');
  await waitPage(sidebarWidth, (width) => width === 220);
  const floating = await page(`${IN_VIEW}
    return { close: inView(document.querySelector("button[aria-label=关闭]")),
      overflow: document.documentElement.scrollWidth - window.innerWidth,
      main: Math.round(document.querySelector("main").getBoundingClientRect().left) };`);
  assert.deepEqual(floating, { close: true, overflow: 0, main: 60 });
  await driver.screenshot('narrow-sidebar-open');
  await page('T.click("button[aria-label=切换侧栏]"); return true;');
  await waitPage(sidebarWidth, (width) => width === 60);
});

test('no page scrolls sideways at 900 px: wide tables scroll inside their card', async () => {
  const routes = ['#/', '#/stores', '#/products', '#/profit', '#/ppc', '#/listing', '#/monitor', '#/inventory', '#/returns',
    '#/reimbursement', '#/tax', '#/customer', '#/mcp', '#/settings'];
  const overflow = [];
  for (const route of routes) {
    await driver.navigate(route);
    // Loaded: the route's module is in and nothing is busy any more.
    await waitPage('const main = document.querySelector("main"); return !!main.querySelector("[data-testid]") && !main.querySelector(".ant-spin-spinning");', (v) => v === true);
    await new Promise((resolve) => setTimeout(resolve, 300));
    const sizes = await page(`const main = document.querySelector("main");
      return [main.scrollWidth - main.clientWidth, document.documentElement.scrollWidth - window.innerWidth];`);
    if (sizes[0] > 0 || sizes[1] > 0) overflow.push(`${route} ${sizes}`);
    if (route === '#/tax' || route === '#/' || route === '#/ppc') await driver.screenshot(`narrow-${route.slice(2) || 'dashboard'}`);
  }
  assert.deepEqual(overflow, []);
});

test('the store authorization dialog fits a 600 px high window with its title and save button in view', async () => {
  await driver.navigate('#/stores');
  await waitPage('return T.click("button", "添加店铺授权");', (ok) => ok === true);
  const dialog = 'T.modal("添加店铺授权")';
  await waitPage(`return !!${dialog};`, (v) => v === true);
  // Errors make the form taller still.
  await page(`return T.click("button", "授权并保存", ${dialog});`);
  await waitPage(`return T.errors(${dialog}).length;`, (n) => n >= 4);
  const fit = await page(`${IN_VIEW}
    const m = ${dialog};
    const body = m.querySelector(".ant-modal-body");
    return { title: inView(m.querySelector(".ant-modal-title")), save: inView(T.byText("button", "授权并保存", m)),
      cancel: inView(T.byText("button", "取消", m)), scrolls: body.scrollHeight > body.clientHeight };`);
  assert.deepEqual(fit, { title: true, save: true, cancel: true, scrolls: true });
  await driver.screenshot('narrow-authorization-dialog');
  await page(`return T.click("button", "取消", ${dialog});`);
  await waitPage(`return !${dialog};`, (v) => v === true);

  // The connect wizard keeps its step buttons in view on its longest step.
  await page('T.click("[data-tour=help] button"); return true;');
  await waitPage('return T.click(".ant-dropdown-menu-item", "接入亚马逊店铺");', (ok) => ok === true);
  const wizard = 'document.querySelector("[data-testid=connect-wizard]")';
  await waitPage(`return T.visible(${wizard});`, (v) => v === true);
  for (let i = 0; i < 3; i += 1) assert.equal(await page(`return T.click("button", "下一步", ${wizard});`), true);
  await page(`return T.click("button", "保存并接入", ${wizard});`);
  await waitPage(`return T.errors(${wizard}).length;`, (n) => n >= 3);
  const steps = await page(`${IN_VIEW}
    const m = ${wizard}.closest(".ant-modal");
    return { title: inView(m.querySelector(".ant-modal-title")), save: inView(T.byText("button", "保存并接入", m)),
      back: inView(T.byText("button", "上一步", m)) };`);
  assert.deepEqual(steps, { title: true, save: true, back: true });
  await driver.screenshot('narrow-connect-wizard');
  await page(`${wizard}.closest(".ant-modal").querySelector(".ant-modal-close").click(); return true;`);
  await waitPage(`return T.visible(${wizard});`, (v) => v === false);
});

test('the listing page\'s store select shows whole store names in its dropdown', async () => {
  await driver.navigate('#/listing');
  const root = 'document.querySelector("[data-testid=listing-page]")';
  await waitPage(`return ${root}?.querySelector("#listing-store")?.closest(".ant-select")?.textContent ?? "";`, (t) => t.includes('（'));
  await page(`${root}.querySelector("#listing-store").closest(".ant-select").dispatchEvent(new MouseEvent("mousedown", { bubbles: true })); return true;`);
  const options = await waitPage(
    `return [...document.querySelectorAll(".ant-select-item-option-content")].filter((o) => T.visible(o))
      .map((o) => [o.textContent, o.scrollWidth <= o.clientWidth]);`,
    (list) => Array.isArray(list) && list.length === 3,
  );
  assert.ok(options.some(([text]) => text === longest), JSON.stringify(options));
  assert.ok(options.every(([, whole]) => whole), JSON.stringify(options));
  await driver.screenshot('narrow-listing-store');
  await page('document.activeElement?.blur(); document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;');
});

test('in the dark theme the cards stand apart from the page behind them', async () => {
  await driver.navigate('#/tax');
  await waitPage('return document.querySelectorAll("[data-testid=tax-table] tbody tr.ant-table-row").length;', (n) => n === 3);
  await waitPage(`if (document.documentElement.dataset.theme !== "dark") T.click("[data-testid=theme-button]");
    return document.documentElement.dataset.theme;`, (theme) => theme === 'dark');
  const [pageBackground, cardBackground] = await waitPage(
    `return [getComputedStyle(document.querySelector("main").parentElement.parentElement).backgroundColor,
      getComputedStyle(document.querySelector("main .ant-card")).backgroundColor];`,
    (colors) => colors[1] === 'rgb(35, 35, 37)',
  );
  assert.notEqual(pageBackground, cardBackground);
  await driver.screenshot('narrow-tax-dark');
});
