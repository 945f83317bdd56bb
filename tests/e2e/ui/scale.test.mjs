// Pages with answers far larger than the demonstration data: thousands of
// alerts, products and tax records, written straight into the database with
// sqlite3 for the demonstration stores. Lists draw one page (or the rows in
// view), and the product search filters once typing pauses.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PageDriver, sql, numberedForDemo } from './page.mjs';

const ALERTS = 3000;
const PRODUCTS = 3000;
const TAX_RECORDS = 600;

let driver;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

before(async () => {
  driver = await PageDriver.start();
  await driver.invoke('set_config', { key: 'onboarding_seen', value: '1' });
  await driver.invoke('clear_demo_data');
  assert.ok((await driver.invoke('seed_demo_data')).ok);
  sql(`${numberedForDemo(ALERTS)}
    INSERT INTO monitor_alert (id, store_id, alert_type, severity, asin, title, status, detected_at)
    SELECT 'scale-alert-' || n, demo.id, CASE n % 5 WHEN 0 THEN 'hijack' WHEN 1 THEN 'price' ELSE 'competitor' END,
           'warning', printf('B0SCALE%05d', n), printf('扩容告警 %05d', n), CASE n % 2 WHEN 0 THEN 'open' ELSE 'resolved' END,
           printf('2026-01-01 00:%02d:%02d', (n / 60) % 60, n % 60)
    FROM seq JOIN demo ON demo.k = seq.n % 3;`);
  sql(`${numberedForDemo(PRODUCTS)}
    INSERT INTO product (id, store_id, asin, sku, title, price, currency, inventory, units_sold, listing_health)
    SELECT 'scale-product-' || n, demo.id, printf('B0SCALE%05d', n), printf('SCALE-%05d', n), printf('扩容商品 %05d', n),
           19.9, 'USD', 500, n % 97, 'good'
    FROM seq JOIN demo ON demo.k = seq.n % 3;`);
  sql(`${numberedForDemo(TAX_RECORDS)}
    INSERT INTO tax_record (id, store_id, country_code, tax_type, tax_rate, gross_sales, currency, facilitated, period)
    SELECT 'scale-tax-' || n, demo.id, 'DE', 'VAT', 0.19, 1000, 'EUR', n % 2, printf('P%05d', n)
    FROM seq JOIN demo ON demo.k = seq.n % 3;`);
  await driver.reload();
});

after(async () => {
  if (!driver) return;
  // Every row written here belongs to a demonstration store and goes with it.
  await driver.invoke('clear_demo_data').catch(() => {});
  await driver.end().catch(() => {});
});

test('the monitor page counts every alert but draws one page of them, with a pager', async () => {
  const alerts = (await driver.invoke('list_alerts', {})).ok;
  assert.ok(alerts.length >= ALERTS);
  await driver.navigate('#/monitor');
  const counts = await waitPage(
    'return [...document.querySelectorAll("[data-testid=alert-type-count]")].map((e) => Number(e.textContent.replaceAll(",", "")));',
    (c) => c.length === 5 && c.reduce((a, b) => a + b, 0) === alerts.length,
  );
  assert.ok(counts[0] >= ALERTS / 5, `hijack count ${counts[0]}`);
  const lines = () => 'return [...document.querySelectorAll("[data-testid=alert-item]")].map((e) => e.textContent);';
  const first = await waitPage(lines(), (l) => l.length > 0);
  assert.equal(first.length, 20);
  assert.ok(first[0].startsWith(alerts[0].title), first[0]);
  const pager = '[data-testid=alert-pager]';
  assert.equal(await page(`return T.visible(document.querySelector("${pager}"));`), true);

  // The next page draws the next twenty alerts.
  assert.equal(await page(`return T.click("${pager} .ant-pagination-next button");`), true);
  const second = await waitPage(lines(), (l) => l.length === 20 && l[0] !== first[0]);
  assert.ok(second[0].startsWith(alerts[20].title), second[0]);

  // Another filter starts at its first page.
  assert.equal(await page('return T.click(".ant-segmented-item-label", "未处理");'), true);
  const open = alerts.filter((alert) => alert.status === 'open');
  const firstOpen = await waitPage(lines(), (l) => l.length === 20 && l[0].startsWith(open[0].title));
  assert.ok(firstOpen.every((line) => line.includes('处理')));
  await driver.screenshot('monitor-large');
});

test('the product table shows a page of rows with its total, and the search filters once typing pauses', async () => {
  const answer = await driver.invoke('list_products', {});
  assert.ok(answer.ok?.length >= PRODUCTS, JSON.stringify(answer.err));
  await driver.navigate('#/products');
  // The pager sits beside the table proper, in the kit's table wrapper.
  const table = 'document.querySelector("[data-testid=products-table]")?.closest(".ant-table-wrapper")';
  const rows = `[...${table}.querySelectorAll("tbody tr.ant-table-row")]`;
  const total = await waitPage(
    `return ${table}?.querySelector(".ant-pagination-total-text")?.textContent ?? "";`,
    (t) => /^共 \d+ 个 SKU$/.test(t) && Number(t.match(/\d+/)[0]) >= PRODUCTS,
  );
  assert.ok(total);
  assert.equal(await page(`return ${rows}.length;`), 20);

  // Typed one key after another, as a person does; the box shows each keystroke as it is pressed.
  const input = 'document.querySelector(\'[data-testid=products-page] input[placeholder="搜索 标题 / ASIN / SKU"]\')';
  await driver.type(input, 's');
  let typed = 's';
  for (const text of ['sc', 'sca', 'scal', 'scale-0', 'scale-00', 'scale-001', 'scale-0012', 'scale-00123']) {
    await driver.press(text.slice(typed.length));
    typed = text;
    assert.equal(await page(`return ${input}.value;`), text);
  }
  const found = await waitPage(
    `return ${rows}.map((r) => r.querySelector("[data-testid=product-name]").textContent);`,
    (names) => names.length === 1,
  );
  assert.deepEqual(found, ['扩容商品 00123']);
  assert.equal(await page(`return ${table}.querySelector(".ant-pagination-total-text").textContent;`), '共 1 个 SKU');

  // Clearing shows every product again.
  await driver.type(input, '');
  await waitPage(`return ${table}.querySelector(".ant-pagination-total-text").textContent;`, (t) => t === total);
});

test('a paged table goes back to its first page when its search, filter or sort changes', async () => {
  const products = (await driver.invoke('list_products', {})).ok;
  await driver.navigate('#/products');
  const table = 'document.querySelector("[data-testid=products-table]")?.closest(".ant-table-wrapper")';
  const names = `return [...${table}.querySelectorAll("tbody tr.ant-table-row")].map((r) => r.querySelector("[data-testid=product-name]").textContent);`;
  const current = `return ${table}.querySelector(".ant-pagination-item-active")?.textContent;`;
  await waitPage(`return ${table}?.querySelectorAll("tbody tr.ant-table-row").length ?? 0;`, (n) => n === 20);
  const toPageFive = async () => {
    assert.equal(await page(`return T.click("li.ant-pagination-item-5 a", undefined, ${table});`), true);
    await waitPage(current, (t) => t === '5');
  };

  // A search: the first page of the matches, in sales order.
  await toPageFive();
  const needle = '扩容商品 00';
  const input = 'document.querySelector(\'[data-testid=products-page] input[placeholder="搜索 标题 / ASIN / SKU"]\')';
  await driver.type(input, needle);
  const matches = products
    .filter((p) => (p.title ?? '').includes(needle))
    .map((p, index) => ({ p, index }))
    .sort((a, b) => (b.p.unitsSold ?? 0) - (a.p.unitsSold ?? 0) || a.index - b.index)
    .map(({ p }) => p.title);
  assert.ok(matches.length > 100);
  const found = await waitPage(names, (list) => Array.isArray(list) && list.length === 20 && list.every((name) => name.includes(needle)));
  assert.deepEqual(found, matches.slice(0, 20));
  assert.equal(await page(current), '1');

  // The sort and the health filter do the same.
  for (const [selectIndex, option] of [[2, '利润排序'], [1, '在售']]) {
    await toPageFive();
    await page(`const select = document.querySelectorAll("[data-testid=products-page] .ant-select")[${selectIndex}];
      select.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })); return true;`);
    await waitPage(
      `const option = [...document.querySelectorAll(".ant-select-item-option")].find((o) => T.visible(o) && o.textContent === ${JSON.stringify(option)});
       if (!option) return false; option.click(); return true;`,
      (ok) => ok === true,
    );
    await waitPage(current, (t) => t === '1');
  }
  await driver.type(input, '');
});

test('the tax table keeps every region reachable but draws one page of them', async () => {
  await driver.navigate('#/tax');
  const summary = (await driver.invoke('tax_summary', { basis: 'gross' })).ok;
  assert.ok(summary.regions.length >= TAX_RECORDS);
  const wrapper = 'document.querySelector("[data-testid=tax-table]")?.closest(".ant-table-wrapper")';
  const rows = `[...${wrapper}.querySelectorAll("tbody tr.ant-table-row")]`;
  await waitPage(`return ${wrapper}?.querySelectorAll("tbody tr.ant-table-row").length ?? 0;`, (n) => n === 20);
  assert.ok((await page(`return ${rows}[0].textContent;`)).startsWith(summary.regions[0].countryCode));
  // The last page holds the last regions.
  const last = Math.ceil(summary.regions.length / 20);
  assert.equal(await page(`return T.click("li.ant-pagination-item-${last} a", undefined, ${wrapper});`), true);
  const lastRows = await waitPage(`return ${rows}.length;`, (n) => n === summary.regions.length - (last - 1) * 20);
  assert.ok(lastRows > 0);
  await driver.screenshot('tax-large');
});
