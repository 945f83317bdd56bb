// Text contrast as the real window draws it, in both themes, against the
// demonstration data: coloured texts and tags, status figures and cells, the
// selected menu entry and tab, links, the pager, primary buttons, the version
// pill, the freshness chips and empty states.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PageDriver } from './page.mjs';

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
const contrast = (el) => { const [r, g, b, a] = rgba(getComputedStyle(el).color); const bg = behind(el);
  const fg = [r * a + bg[0] * (1 - a), g * a + bg[1] * (1 - a), b * a + bg[2] * (1 - a)];
  const [hi, lo] = [lum(fg), lum(bg)].sort((x, y) => y - x); return Math.round(((hi + 0.05) / (lo + 0.05)) * 100) / 100; };
`;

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
