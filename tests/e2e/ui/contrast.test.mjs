// Text contrast as the real window draws it, in both themes, against the
// demonstration data: coloured texts and tags, status figures and cells, the
// selected menu entry and tab, links, the pager, primary buttons, the version
// pill, the freshness chips and empty states by name; and every text of every
// page, of its tabs, of the header's menus, of every select's options and of a
// few dialogs, menus and confirmations, at rest and under the pointer, with
// every empty field's placeholder.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { KEY, PageDriver } from './page.mjs';

let driver;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

// Page helper: the WCAG contrast of an element's text against what lies behind
// it (its own and its ancestors' backgrounds laid over one another).
const CONTRAST = `
const rgba = (text) => { const m = text.match(/[\\d.]+/g).map(Number); return [m[0], m[1], m[2], m.length > 3 ? m[3] : 1]; };
const lum = ([r, g, b]) => { const f = (c) => { c /= 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
  return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b); };
const behind = (el) => { const layers = [];
  for (let e = el; e; e = e.parentElement) { const c = rgba(getComputedStyle(e).backgroundColor); if (c[3] > 0) layers.push(c); if (c[3] === 1) break; }
  let colour = [255, 255, 255];
  for (const [r, g, b, a] of layers.reverse()) colour = [r * a + colour[0] * (1 - a), g * a + colour[1] * (1 - a), b * a + colour[2] * (1 - a)];
  return colour; };
const ratio = (colour, bg) => { const [r, g, b, a] = rgba(colour);
  const fg = [r * a + bg[0] * (1 - a), g * a + bg[1] * (1 - a), b * a + bg[2] * (1 - a)];
  const [hi, lo] = [lum(fg), lum(bg)].sort((x, y) => y - x); return (hi + 0.05) / (lo + 0.05); };
const contrast = (el) => ratio(getComputedStyle(el).color, behind(el));
`;

// Page helper: every text inside `root` (a page expression; the whole page by
// default) drawn below its least contrast (4.5:1, 3:1 for large text), one
// line each with its kind, the text, its colour, the colour behind it and the
// ratio, the kind being
// - "text": the text as the page draws it now;
// - "placeholder": an empty field's placeholder;
// - "hover": the text with the pointer on it (on it and on each element around it).
// The pointer and the placeholder are stood in for by classes: each :hover and
// ::placeholder rule of the stylesheets gets a twin right after it (the same
// place in the cascade) that applies to the class ov-hover or ov-placeholder.
// Transitions are off while it reads, so a colour is read where it ends.
// Disabled controls are exempt, as they are from the contrast rule.
const sweepIn = (root = 'document.body') => `${CONTRAST}
  const root = ${root};
  const drawn = (el) => { if (el.getClientRects().length === 0) return false;
    for (let e = el; e; e = e.parentElement) { const s = getComputedStyle(e); if (s.visibility === "hidden" || s.opacity === "0") return false; }
    return true; };
  const exempt = (el) => !!el.closest(':disabled, [class*="-disabled"], [aria-disabled="true"]');
  const least = (el) => { const s = getComputedStyle(el); const size = parseFloat(s.fontSize);
    return size >= 24 || (size >= 18.66 && Number(s.fontWeight) >= 700) ? 3 : 4.5; };
  const low = [];
  const check = (kind, el, shown) => {
    const colour = getComputedStyle(el).color, bg = behind(el), value = ratio(colour, bg);
    if (value < least(el)) low.push(kind + ' "' + shown.slice(0, 20) + '" ' + colour + " on rgb(" + bg.map(Math.round) + ") " + Math.floor(value * 100) / 100);
  };

  const twins = [];
  const twin = (list) => {
    for (let i = list.cssRules.length - 1; i >= 0; i -= 1) {
      const rule = list.cssRules[i];
      if (rule.selectorText === undefined) { if (rule.cssRules) twin(rule); continue; }
      const selector = rule.selectorText.replaceAll(":hover", ".ov-hover").replaceAll("::placeholder", ".ov-placeholder");
      if (selector === rule.selectorText) continue;
      // A part of an element (a scroll bar's thumb) takes no class: such a rule has no twin.
      try { list.insertRule(selector + " { " + rule.style.cssText + " }", i + 1); } catch { continue; }
      twins.push([list, list.cssRules[i + 1]]);
    }
  };
  const still = document.createElement("style");
  still.textContent = "*, *::before, *::after { transition: none !important; animation: none !important; }";
  document.head.append(still);
  for (const sheet of document.styleSheets) { try { twin(sheet); } catch { /* another origin's sheet */ } }
  try {
    // Each element holding text of its own, with what it looks like at rest:
    // texts alike (the same colours in the same kind of place, as a table's
    // cells) are put under the pointer once.
    const texts = new Map();
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const el = n.parentElement;
      if (n.textContent.trim() === "" || texts.has(el) || !drawn(el) || exempt(el)) continue;
      const place = [];
      for (let e = el; e; e = e.parentElement) place.push(e.tagName + "." + e.getAttribute("class") + "." + e.getAttribute("style"));
      texts.set(el, place.join(" < "));
    }
    for (const el of texts.keys()) check("text", el, el.textContent.trim());

    for (const field of root.querySelectorAll("input[placeholder], textarea[placeholder]")) {
      if (field.value !== "" || !drawn(field) || exempt(field)) continue;
      field.classList.add("ov-placeholder");
      check("placeholder", field, field.placeholder);
      field.classList.remove("ov-placeholder");
    }

    const seen = new Set();
    for (const [el, alike] of texts) {
      if (seen.has(alike)) continue;
      seen.add(alike);
      const under = [];
      for (let e = el; e; e = e.parentElement) { e.classList.add("ov-hover"); under.push(e); }
      if (drawn(el)) check("hover", el, el.textContent.trim());
      for (const e of under) e.classList.remove("ov-hover");
    }
  } finally {
    for (const [list, rule] of twins.reverse()) list.deleteRule([...list.cssRules].indexOf(rule));
    still.remove();
  }
  return low;`;

// Every element matching `selector` whose own text is `text` (or any text when absent), with its contrast.
const measure = (selector, text) => `${CONTRAST}
  return [...document.querySelectorAll(${JSON.stringify(selector)})]
    .filter((el) => T.visible(el) && (${JSON.stringify(text ?? null)} === null || el.textContent.trim() === ${JSON.stringify(text ?? '')}))
    .map((el) => [el.textContent.trim().slice(0, 20), contrast(el)]);`;

async function setTheme(theme) {
  await waitPage(
    `if (document.documentElement.dataset.theme !== ${JSON.stringify(theme)}) T.click("[data-testid=theme-button]");
     return document.documentElement.dataset.theme;`,
    (t) => t === theme,
  );
  // Colours are read once the theme's transitions have run: a busy machine can
  // otherwise catch a colour half-way between the two themes.
  await waitPage(
    'return document.getAnimations().filter((a) => a.playState === "running").length;',
    (n) => n === 0,
  );
}

before(async () => {
  driver = await PageDriver.startSeeded();
  await driver.resize(1280, 800);
});

after(async () => {
  await driver?.endSeeded();
});

// The cells of the column titled `title` in the table `testId`, measured on the elements `selector` inside them.
const measureColumn = (testId, title, selector) => `${CONTRAST}
  const table = document.querySelector("[data-testid=${testId}]");
  const titles = [...table.querySelectorAll("thead th")].filter((th) => T.visible(th)).map((th) => th.textContent.trim());
  const at = titles.indexOf(${JSON.stringify(title)});
  return [...table.querySelectorAll("tbody tr.ant-table-row")].filter((row) => T.visible(row))
    .flatMap((row) => [...row.cells[at].querySelectorAll(${JSON.stringify(selector)})])
    .filter((el) => T.visible(el) && el.textContent.trim() !== "")
    .map((el) => [el.textContent.trim().slice(0, 20), contrast(el)]);`;

for (const theme of ['light', 'dark']) {
  test(`${theme}: status figures and cells, links, tabs, the pager, primary buttons and empty tables reach 4.5:1`, async () => {
    await setTheme(theme);
    const found = [];
    const record = (where, list) => {
      assert.ok(list.length > 0, `${where}: nothing to measure`);
      for (const [shown, ratio] of list) found.push([where, shown, ratio]);
    };
    const look = async (where, selector, text) => record(where, await page(measure(selector, text)));

    await driver.navigate('#/');
    await waitPage('return document.querySelectorAll("[data-testid=overview-table] tbody tr.ant-table-row").length;', (n) => n > 0);
    await look('store health', '[data-testid=overview-table] td span', '良好');
    await look('primary button', 'main .ant-btn-primary');

    await driver.navigate('#/products');
    await waitPage('return document.querySelectorAll("[data-testid=products-table] tbody tr.ant-table-row").length;', (n) => n > 0);
    record('unit profit', await page(measureColumn('products-table', '单品利润', 'span')));
    await look('current page', 'main .ant-pagination-item-active a');

    await driver.navigate('#/profit');
    await waitPage('return !!document.querySelector("[data-testid=profit-net]")?.textContent;', (v) => v === true);
    await look('net profit figure', '[data-testid=profit-net]');
    await look('empty table', 'main .ant-table-placeholder .ant-table-cell');

    await driver.navigate('#/customer');
    await waitPage('return document.querySelectorAll("[data-testid=customer-stat]:not([aria-busy])").length;', (n) => n === 3);
    await look('customer figures', '[data-testid=customer-stat]');
    await look('selected tab', 'main .ant-tabs-tab-active .ant-tabs-tab-btn');

    await driver.navigate('#/mcp');
    await waitPage('return document.querySelectorAll("[data-testid=mcp-capabilities] tbody tr.ant-table-row").length;', (n) => n === 7);
    await look('read-only capability', '[data-testid=mcp-capabilities] td span', '只读');
    await look('write capability', '[data-testid=mcp-capabilities] td span', '写·审批');

    await driver.navigate('#/stores');
    await waitPage('return document.querySelectorAll("[data-testid=store-table] tbody tr.ant-table-row").length;', (n) => n > 0);
    await look('row link', '[data-testid=store-table] button', '编辑');

    const low = found.filter(([, , ratio]) => ratio < 4.5);
    assert.deepEqual(low, [], JSON.stringify(found));
  });

  test(`${theme}: coloured texts, tags, the selected entry, the version pill, chips and empty states reach 4.5:1`, async () => {
    await setTheme(theme);
    await driver.navigate('#/');
    await waitPage('return document.querySelectorAll("[data-testid=freshness-chip]").length;', (n) => n > 0);
    const found = [];
    const look = async (where, selector, text) => {
      const list = await page(measure(selector, text));
      assert.ok(list.length > 0, `${where}: nothing matches ${selector} ${text ?? ''}`);
      for (const [shown, ratio] of list) found.push([where, shown, ratio]);
    };
    await look('pending figure', 'main span', '待同步');
    await look('freshness chip', '[data-testid=freshness-chip] > span');
    await look('store tag', 'main .ant-tag', '正常');
    await look('empty state', 'main .ant-empty-description');
    await look('selected menu entry', '[data-tour=sidebar] .ant-menu-item-selected .ant-menu-title-content');
    await look('version pill', '[data-testid=version-pill]');

    await driver.navigate('#/products');
    await waitPage('return document.querySelectorAll("[data-testid=health-tag]").length;', (n) => n > 0);
    for (const label of ['在售', '不活跃']) {
      const list = await page(measure('[data-testid=health-tag]', label));
      for (const [shown, ratio] of list) found.push(['health tag', shown, ratio]);
    }
    const low = found.filter(([, , ratio]) => ratio < 4.5);
    assert.deepEqual(low, [], JSON.stringify(found));
    await driver.screenshot(`contrast-${theme}`);
  });
}

const ROUTES = ['#/', '#/stores', '#/products', '#/profit', '#/ppc', '#/listing', '#/monitor', '#/inventory', '#/returns', '#/reimbursement', '#/tax', '#/customer', '#/mcp', '#/settings', '#/about'];

// The page's content is in and drawn: no spinner or busy figure in the page,
// and nothing coming, going or animating.
const SETTLED = `return !!document.querySelector("main > *") && !document.querySelector("main .ant-spin-spinning, main [aria-busy=true]") && T.still();`;

// The kit's pop-up that is open: a menu, a select's options or a confirmation.
const POPUP = '[...document.querySelectorAll(".ant-dropdown, .ant-select-dropdown, .ant-popover")].find((p) => T.visible(p))';
// The selects inside `scope` (a page expression) that can be opened.
const selectsIn = (scope) => `[...${scope}.querySelectorAll(".ant-select:not(.ant-select-disabled)")].filter((s) => T.visible(s))`;

for (const theme of ['light', 'dark']) {
  test(`${theme}: every text of every page, its tabs, dialogs and menus, at rest, under the pointer and as a placeholder, reaches 4.5:1`, async () => {
    await setTheme(theme);
    const found = [];
    const sweep = async (where, root) => {
      await waitPage(SETTLED, (ok) => ok === true);
      for (const low of await page(sweepIn(root))) found.push(`${where}: ${low}`);
    };
    // Opens a pop-up with `open` (page code), measures what it shows, and
    // closes it with `close`.
    const sweepPopup = async (where, open, close) => {
      await page(`${open}; return true;`);
      await waitPage(`return !!${POPUP};`, (ok) => ok === true);
      await sweep(where, POPUP);
      await page(`${close}; return true;`);
      await waitPage(`return !${POPUP} && T.still();`, (ok) => ok === true);
    };
    // Each select inside `scope` opened in turn (as a press of the pointer on
    // it does) and closed by taking the keyboard away from it.
    const sweepSelects = async (where, scope) => {
      const shown = await page(`return ${selectsIn(scope)}.map((s) => s.textContent.trim());`);
      for (const [i, value] of shown.entries()) {
        await sweepPopup(
          `${where}, select "${value}"`,
          `${selectsIn(scope)}[${i}].dispatchEvent(new MouseEvent("mousedown", { bubbles: true }))`,
          'document.activeElement.blur()',
        );
      }
    };

    // The header's menus and selects: the store list (once its stores are in,
    // with "全部店铺" selected) and the help menu.
    await waitPage('return document.querySelectorAll("[data-testid=store-count]").length;', (n) => n > 0);
    assert.equal(await page('return document.querySelector("[data-testid=store-switcher-label]").textContent;'), '全部店铺');
    const switcher = 'T.click("[data-testid=store-switcher]")';
    await sweepPopup('store list', switcher, switcher);
    const help = 'T.click("header [aria-label=新手引导]")';
    await sweepPopup('help menu', help, help);
    await sweepSelects('header', 'document.querySelector("header")');

    for (const route of ROUTES) {
      if ((await page('return location.hash || "#/";')) !== route) {
        // The page before stays until the next one has loaded: wait for new content.
        await page('document.querySelector("main > *").dataset.ovLeft = "1"; return true;');
        await driver.navigate(route);
        await waitPage('const content = document.querySelector("main > *"); return !!content && !content.dataset.ovLeft;', (ok) => ok === true);
      }
      await sweep(route);
      await sweepSelects(route, 'document.querySelector("main")');
      // Each other tab of the page (the settings page's are menu entries).
      const tabs = await page(`return [...document.querySelectorAll("main .ant-tabs-tab:not(.ant-tabs-tab-active) .ant-tabs-tab-btn, main .ant-menu-item:not(.ant-menu-item-selected)")]
        .map((tab) => tab.textContent.trim());`);
      for (const tab of tabs) {
        assert.ok(await page(`return T.click("main .ant-tabs-tab-btn, main .ant-menu-item", ${JSON.stringify(tab)});`), tab);
        await sweep(`${route} ${tab}`);
        await sweepSelects(`${route} ${tab}`, 'document.querySelector("main")');
      }
    }

    await driver.navigate('#/settings');
    await waitPage('return T.click("main .ant-menu-item", "数据与同步");', (ok) => ok === true);
    // The button is off until the page knows there is demonstration data to clear.
    await waitPage('const button = T.byText("button", "清除演示数据"); if (!button || button.disabled) return false; button.click(); return true;', (ok) => ok === true);
    await waitPage('return !!T.byText(".ant-modal-confirm button", "清除");', (ok) => ok === true);
    await sweep('clear demonstration data: confirm');
    await page('return T.click(".ant-modal-confirm button", "取消");');
    await waitPage('return !T.byText(".ant-modal-confirm button", "清除");', (ok) => ok === true);

    await driver.navigate('#/stores');
    await waitPage('return document.querySelectorAll("[data-testid=store-table] tbody tr.ant-table-row").length;', (n) => n > 0);
    await page(`const row = document.querySelector("[data-testid=store-table] tbody tr.ant-table-row"); const r = row.getBoundingClientRect();
      row.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: r.left + 20, clientY: r.top + 10 })); return true;`);
    await waitPage('return !!T.byText(".ant-dropdown-menu-item", "删除店铺");', (ok) => ok === true);
    await sweep('store row menu');
    await driver.press(KEY.escape);
    await waitPage('return !T.byText(".ant-dropdown-menu-item", "删除店铺");', (ok) => ok === true);
    const row = 'document.querySelector("[data-testid=store-table] tbody tr.ant-table-row")';
    await sweepPopup('store delete confirmation', `T.click("button", "删除", ${row})`, 'T.click(".ant-popconfirm-buttons button", "取消")');
    await page('return T.click("button", "添加店铺授权");');
    await waitPage('return !!T.modal("添加店铺授权");', (ok) => ok === true);
    await sweep('store authorization dialog');
    await sweepSelects('store authorization dialog', 'T.modal("添加店铺授权")');
    // Saved empty: every required field says what it lacks.
    await page('return T.click("button", "授权并保存", T.modal("添加店铺授权"));');
    await waitPage('return T.errors(T.modal("添加店铺授权")).length;', (n) => n > 0);
    await sweep('store authorization dialog, saved empty');
    await page('return T.click("button", "取消", T.modal("添加店铺授权"));');
    await waitPage('return !T.modal("添加店铺授权");', (ok) => ok === true);

    await driver.navigate('#/mcp');
    const issue = '[...document.querySelectorAll(".ant-card")].find((c) => c.querySelector("[data-testid=mcp-tokens]"))';
    await waitPage(`return T.click("button", "签发", ${issue});`, (ok) => ok === true);
    await waitPage('return !!T.modal("签发 Scoped Token");', (ok) => ok === true);
    await sweep('token dialog');
    await sweepSelects('token dialog', 'T.modal("签发 Scoped Token")');
    await page('return T.click("button", "取消", T.modal("签发 Scoped Token"));');
    await waitPage('return !T.modal("签发 Scoped Token");', (ok) => ok === true);

    assert.deepEqual(found, []);
  });
}
