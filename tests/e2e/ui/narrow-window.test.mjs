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

test('the opened sidebar leaves the toggle and the switcher uncovered, and folds on a click outside or Escape', async () => {
  await driver.navigate('#/');
  await waitPage(sidebarWidth, (width) => width === 60);
  // Nothing lies over an element's centre.
  const uncovered = `const uncovered = (el) => { const r = el.getBoundingClientRect();
    const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2); return !!top && el.contains(top); };`;
  for (const fold of ['click', 'Escape']) {
    await page('T.click("button[aria-label=切换侧栏]"); return true;');
    await waitPage(sidebarWidth, (width) => width === 220);
    const covered = await page(`${uncovered}
      return { toggle: uncovered(document.querySelector("button[aria-label=切换侧栏]")),
        switcher: uncovered(document.querySelector("[data-testid=store-switcher]")),
        group: uncovered(document.querySelector("header [data-tour=store-switcher] .ant-select")) };`);
    assert.deepEqual(covered, { toggle: true, switcher: true, group: true });
    if (fold === 'click') {
      await page(`const main = document.querySelector("main"); const r = main.getBoundingClientRect();
        const at = { bubbles: true, clientX: r.right - 40, clientY: r.bottom - 40 };
        document.elementFromPoint(at.clientX, at.clientY).dispatchEvent(new MouseEvent("mousedown", at)); return true;`);
    } else {
      await page('document.querySelector("[data-tour=sidebar] .ant-menu-item").focus(); document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;');
    }
    await waitPage(sidebarWidth, (width) => width === 60);
  }
  await driver.screenshot('narrow-sidebar-folded-again');
});

test('the folded rail shows all fourteen entries at 600 px with the selected one clear of the scroll bar', async () => {
  await driver.navigate('#/settings');
  await waitPage('return !!document.querySelector("[data-tour=sidebar] .ant-menu-item-selected");', (v) => v === true);
  const rail = await page(`${IN_VIEW}
    const side = document.querySelector("[data-tour=sidebar]");
    const items = [...side.querySelectorAll(".ant-menu-item")];
    const scroller = side.querySelector(".ov-sidebar-scroll");
    const selected = side.querySelector(".ant-menu-item-selected").getBoundingClientRect();
    const box = scroller.getBoundingClientRect();
    return { count: items.length, outside: items.filter((i) => !inView(i)).map((i) => i.textContent),
      scrolls: scroller.scrollHeight > scroller.clientHeight,
      clear: selected.right <= box.left + scroller.clientWidth,
      titles: [...side.querySelectorAll(".ant-menu-item-group-title")].filter((t) => T.visible(t) && t.scrollWidth > t.clientWidth).length };`);
  assert.deepEqual(rail, { count: 14, outside: [], scrolls: false, clear: true, titles: 0 });
  await driver.screenshot('narrow-rail-settings');
});

test('the tour\'s sidebar step stands beside the sidebar, inside the window', async () => {
  await driver.navigate('#/');
  await page('T.click("[data-tour=help] button"); return true;');
  await waitPage('return T.click(".ant-dropdown-menu-item", "功能导览");', (ok) => ok === true);
  for (let step = 0; step < 2; step += 1) {
    await waitPage('return T.click(".ant-tour button", "下一步");', (ok) => ok === true);
  }
  await waitPage('return document.querySelector(".ant-tour:not(.ant-tour-hidden) .ant-tour-title")?.textContent;', (t) => t === '14 个业务模块');
  // The panel moves into place once its target is measured.
  const placed = await waitPage(`${IN_VIEW}
    const panel = document.querySelector(".ant-tour:not(.ant-tour-hidden) .ant-tour-panel") ?? document.querySelector(".ant-tour:not(.ant-tour-hidden)");
    const side = document.querySelector("[data-tour=sidebar]").getBoundingClientRect();
    return { inside: inView(panel), beside: panel.getBoundingClientRect().left >= side.right };`,
  (v) => v.inside && v.beside, 10000);
  assert.deepEqual(placed, { inside: true, beside: true });
  await driver.screenshot('narrow-tour-sidebar');
  await page('document.querySelector(".ant-tour:not(.ant-tour-hidden) .ant-tour-close")?.click(); return true;');
  await waitPage('return !!document.querySelector(".ant-tour:not(.ant-tour-hidden)");', (v) => v === false);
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

  // With the name and the marketplace filled, a failed save brings the first
  // credential field, below the fold, into view and gives it the focus.
  await page(`return T.click("button", "添加店铺授权");`);
  await waitPage(`return !!${dialog};`, (v) => v === true);
  // Opened: the focus is in the first field.
  await waitPage('return document.activeElement?.id;', (id) => id === 'displayName');
  await driver.pickOption(dialog, 'marketplaceId', 'DE · ');
  await driver.type(`${dialog}.querySelector('#displayName')`, '低窗口店铺');
  await page(`${dialog}.querySelector('.ant-modal-body').scrollTop = 0; return true;`);
  await page(`return T.click("button", "授权并保存", ${dialog});`);
  const shown = await waitPage(`${IN_VIEW}
    const m = ${dialog}; const field = document.activeElement;
    const body = m.querySelector(".ant-modal-body").getBoundingClientRect(); const r = field.getBoundingClientRect();
    return { id: field.id, visible: inView(field) && r.top >= body.top && r.bottom <= body.bottom, errors: T.errors(m).length };`,
  (v) => v.id === 'lwaClientId' && v.visible && v.errors === 3);
  assert.deepEqual(shown, { id: 'lwaClientId', visible: true, errors: 3 });
  await driver.screenshot('narrow-authorization-error-in-view');
  await page(`return T.click("button", "取消", ${dialog});`);
  await waitPage(`return !${dialog};`, (v) => v === true);

  // The connect wizard keeps its step buttons in view on its longest step.
  await page('T.click("[data-tour=help] button"); return true;');
  await waitPage('return T.click(".ant-dropdown-menu-item", "接入亚马逊店铺");', (ok) => ok === true);
  const wizard = 'document.querySelector("[data-testid=connect-wizard]")';
  await waitPage(`return T.visible(${wizard});`, (v) => v === true);
  for (let i = 0; i < 3; i += 1) assert.equal(await page(`return T.click("button", "下一步", ${wizard});`), true);
  await driver.pickOption(wizard, 'marketplaceId', 'DE · ');
  await driver.type(`${wizard}.querySelector('#displayName')`, '低窗口店铺');
  await page(`${wizard}.closest('.ant-modal-body').scrollTop = 0; return true;`);
  await page(`return T.click("button", "保存并接入", ${wizard});`);
  await waitPage(`return T.errors(${wizard}).length;`, (n) => n >= 3);
  const inWizard = await waitPage(`${IN_VIEW}
    const field = document.activeElement; const r = field.getBoundingClientRect();
    const body = ${wizard}.closest('.ant-modal-body').getBoundingClientRect();
    const buttons = T.byText("button", "保存并接入", ${wizard}).getBoundingClientRect();
    return { id: field.id, visible: inView(field) && r.top >= body.top && r.bottom <= Math.min(body.bottom, buttons.top) };`,
  (v) => v.id === 'lwaClientId' && v.visible);
  assert.deepEqual(inWizard, { id: 'lwaClientId', visible: true });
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
