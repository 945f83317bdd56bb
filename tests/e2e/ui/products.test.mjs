// The product center, product detail and profit pages on the real window
// against the real database.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PageDriver } from './page.mjs';

let driver;
let seededHere = false;
let roleBefore = 'boss';
let homeStore;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

// A product with an ASIN that needs encoding and no title.
const ODD_ASIN = 'B0E2E/测 ?#1';
const ODD_SKU = 'E2E-NOTITLE';

// The window's picture lags the page a little: let it paint first.
async function screenshot(name) {
  await new Promise((resolve) => setTimeout(resolve, 1500));
  await driver.screenshot(name);
}

const TABLE_ROWS = (testId) => `[...document.querySelectorAll("[data-testid=${testId}] tbody tr.ant-table-row")]`;

before(async () => {
  driver = await PageDriver.start();
  roleBefore = (await driver.invoke('get_current_role')).ok ?? 'boss';
  await driver.invoke('set_current_role', { role: 'boss' });
  await driver.invoke('set_config', { key: 'onboarding_seen', value: '1' });
  seededHere = 'ok' in (await driver.invoke('seed_demo_data'));
  const stores = (await driver.invoke('list_stores', {})).ok;
  homeStore = stores.find((store) => store.displayName.includes('Brindaro'));
  assert.ok(homeStore, 'the demo US store exists');
  const written = await driver.invoke('upsert_product', {
    input: { storeId: homeStore.id, asin: ODD_ASIN, sku: ODD_SKU, inventory: 99, unitsSold: 0, acos: 0.21, listingHealth: 'good' },
  });
  assert.equal(typeof written.ok, 'string');
  await driver.reload();
});

after(async () => {
  if (!driver) return;
  // The extra product lives in a demo store: clearing the demo data removes it.
  await driver.invoke('clear_demo_data');
  if (!seededHere) await driver.invoke('seed_demo_data');
  await driver.invoke('set_current_role', { role: roleBefore });
  await driver.end().catch(() => {});
});

test('the product center shows the products with their cards, filters and row menu', async () => {
  await driver.navigate('#/products');
  await waitPage(`return ${TABLE_ROWS('products-table')}.length;`, (n) => n === 10);
  const cards = await page(
    'return ["stat-asin", "stat-sku", "stat-buybox", "stat-abnormal"].map((id) => document.querySelector(`[data-testid=${id}]`).textContent);',
  );
  assert.deepEqual(cards, ['4', '10', '30%', '6']);
  assert.ok(await page('return document.querySelector("[data-testid=products-page]").textContent.includes("共 10 个 SKU");'));
  // Most units sold first.
  assert.equal(await page(`return ${TABLE_ROWS('products-table')}[0].querySelector("[data-testid=product-name]").textContent;`), '不锈钢真空保温水杯 600ml');
  await screenshot('products');

  // One store only.
  await driver.pickOption('document', 'products-store', '【演示】厨房品牌站');
  await waitPage(`return ${TABLE_ROWS('products-table')}.length;`, (n) => n === 3);
  await driver.pickOption('document', 'products-store', '全部店铺');
  await waitPage(`return ${TABLE_ROWS('products-table')}.length;`, (n) => n === 10);

  // The search finds the product without a title by its SKU and names it by the SKU.
  await driver.type(`document.querySelector('[data-testid=products-page] input[placeholder="搜索 标题 / ASIN / SKU"]')`, ' e2e-notitle ');
  const row = await waitPage(
    `const rows = ${TABLE_ROWS('products-table')}; return rows.length === 1 ? [rows[0].querySelector("[data-testid=product-name]").textContent, rows[0].textContent] : null;`,
    (v) => Array.isArray(v),
  );
  assert.equal(row[0], ODD_SKU);
  assert.ok(row[1].includes('21.0%'));

  // Its row menu has no title entry.
  await page(`${TABLE_ROWS('products-table')}[0].dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 300, clientY: 300 })); return true;`);
  const items = await waitPage(
    'return [...document.querySelectorAll(".ov-row-menu .ant-dropdown-menu-item")].filter((i) => T.visible(i)).map((i) => i.textContent);',
    (v) => v.length > 0,
  );
  assert.deepEqual(items, ['查看 360° 详情', '复制 ASIN', '复制 SKU', '在亚马逊查看']);
  await page('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;');
  await waitPage('return [...document.querySelectorAll(".ov-row-menu .ant-dropdown-menu-item")].some((i) => T.visible(i));', (v) => v === false);
});

test('a row click opens the detail, and the odd ASIN round-trips through the route', async () => {
  await page(`${TABLE_ROWS('products-table')}[0].querySelector("td").click(); return true;`);
  await waitPage('return document.querySelector("[data-testid=product-detail-title]")?.textContent;', (t) => t === ODD_SKU);
  const hash = await page('return window.location.hash;');
  assert.equal(hash, `#/products/${encodeURIComponent(ODD_ASIN)}?store=${encodeURIComponent(homeStore.id)}`);
  const line = await page('return document.querySelector("[data-testid=product-detail-line]").textContent;');
  assert.equal(line, `ASIN ${ODD_ASIN} · SKU ${ODD_SKU} · 售价 —`);
  const text = await page('return document.querySelector("[data-testid=product-detail-page]").textContent;');
  assert.ok(text.includes('可售天数—'), 'no sales gives no days of cover');
  assert.ok(text.includes('Listing 健康：在售'));
  assert.equal(await page('return document.querySelector(".ant-menu-item-selected")?.textContent;'), '商品中心');

  // A seeded product with its figures.
  await driver.navigate(`#/products/B0DEMO0001?store=${encodeURIComponent(homeStore.id)}`);
  await waitPage('return document.querySelector("[data-testid=product-detail-title]")?.textContent;', (t) => t === '不锈钢真空保温水杯 600ml');
  const detail = await page('return document.querySelector("[data-testid=product-detail-page]").textContent;');
  for (const part of ['售价 $25.99', '可售天数11 天', '评分4.6 ★']) assert.ok(detail.includes(part), part);
  // The web view's own thousands separator.
  assert.match(detail, /BSR#1\D?450/);
  await screenshot('product-detail');

  await page('T.click("button", "看 Listing"); return true;');
  await waitPage('return T.toasts();', (t) => t.includes('Listing 直链待接入'));
});

test('an unknown product shows the not-found view after the command\'s message', async () => {
  await driver.navigate(`#/products/NOPE?store=${encodeURIComponent(homeStore.id)}`);
  await waitPage('return T.toasts();', (t) => t.includes('未找到: 商品 NOPE 不存在'));
  const missing = await waitPage('return document.querySelector("[data-testid=product-detail-missing]")?.textContent;', (t) => typeof t === 'string');
  assert.ok(missing.includes('未找到商品 NOPE（需接入店铺并同步数据）'));
  assert.equal(await page('return T.click("button", "返回商品中心");'), true);
  await waitPage('return window.location.hash;', (h) => h === '#/products');
});

test('the profit page shows the active formula, empty figures and the export guard', async () => {
  await driver.navigate('#/profit');
  const strip = await waitPage('return document.querySelector("[data-testid=profit-formula]")?.textContent;', (t) => typeof t === 'string');
  assert.equal(strip, '当前利润口径：默认口径 v1（v1）查看公式');
  const cards = await page(
    'return ["profit-revenue", "profit-net", "profit-margin", "profit-loss"].map((id) => document.querySelector(`[data-testid=${id}]`).textContent);',
  );
  assert.deepEqual(cards, ['$0', '$0', '0.0%', '0']);
  assert.ok(await page('return document.querySelector("[data-testid=profit-table]").textContent.includes("暂无利润数据，需先接入店铺并同步结算/订单（SP-API，待 T44）");'));
  await screenshot('profit');

  await page('T.click("[data-testid=profit-export]"); return true;');
  await waitPage('return T.toasts();', (t) => t.includes('导出将在导出中心接入后开放（T43）'));

  await driver.invoke('set_current_role', { role: 'viewer' });
  await driver.reload();
  await driver.navigate('#/profit');
  const dimmed = await waitPage(
    'const b = document.querySelector("[data-testid=profit-export]"); const w = b?.parentElement?.parentElement; return w ? [w.style.opacity, b.parentElement.style.pointerEvents] : null;',
    (v) => Array.isArray(v),
  );
  assert.deepEqual(dimmed, ['0.45', 'none']);
  await page('document.querySelector("[data-testid=profit-export]").parentElement.parentElement.dispatchEvent(new MouseEvent("mouseover", { bubbles: true })); return true;');
  await waitPage('return [...document.querySelectorAll(".ant-tooltip")].filter((t) => T.visible(t)).map((t) => t.textContent);', (t) => t.includes('当前角色无导出权限'));
  await driver.invoke('set_current_role', { role: 'boss' });
});
