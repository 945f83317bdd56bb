// Wide tables in the smallest window the program allows (900 x 600), with
// long titles and large figures written straight into the database for the
// demonstration stores: a row's status and actions stay in view while the
// table scrolls sideways, and the rating stars keep to one line.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PageDriver, sql } from './page.mjs';

const PRODUCTS = 60;
const REVIEWS = 30;

let driver;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

const numbered = (count) => `WITH RECURSIVE seq(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM seq WHERE n < ${count - 1})`;
const LONG = '超长标题不锈钢真空保温杯大容量户外运动水杯便携防漏带茶隔';

// Page helper: for each visible row of the table `testId`, the elements
// `selector` in the cells of the column titled `title`, each with whether it lies
// wholly inside the table's own viewport and nothing covers its centre.
const SHOWN = (testId, title, selector) => `
  const table = document.querySelector("[data-testid=${testId}]");
  const view = (table.querySelector(".ant-table-content") ?? table.querySelector(".ant-table-body") ?? table).getBoundingClientRect();
  const titles = [...table.querySelectorAll("thead th")].filter((th) => T.visible(th)).map((th) => th.textContent.trim());
  const at = titles.indexOf(${JSON.stringify(title)});
  if (at < 0) return { titles };
  const rows = [...table.querySelectorAll("tbody tr.ant-table-row")].filter((row) => T.visible(row)).slice(0, 5);
  return { titles, cells: rows.flatMap((row) => {
    row.scrollIntoView({ block: "center" });
    return [...row.cells[at].querySelectorAll(${JSON.stringify(selector)})].map((el) => {
      const r = el.getBoundingClientRect();
      const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return { text: el.textContent.trim(), inside: r.width > 0 && r.left >= view.left - 0.5 && r.right <= view.right + 0.5 && r.right <= window.innerWidth,
        uncovered: !!top && el.contains(top) };
    });
  }) };`;

before(async () => {
  driver = await PageDriver.startSeeded();
  const store = (await driver.invoke('list_stores', {})).ok[0];
  sql(`${numbered(PRODUCTS)}
    INSERT INTO product (id, store_id, asin, sku, title, price, currency, inventory, units_sold, bsr, rating, return_rate, acos, unit_profit, listing_health)
    SELECT 'wide-product-' || n, '${store.id}', printf('B0WIDE%05d', n), printf('WIDE-SKU-LONG-%05d', n), '${LONG} ' || n,
           123456.78, 'USD', 1234567, 123456, 1234567, 4.5, 0.1234, 0.4567, -12345.67,
           CASE n % 3 WHEN 0 THEN 'good' WHEN 1 THEN 'warning' ELSE 'suppressed' END
    FROM seq;`);
  sql(`${numbered(REVIEWS)}
    INSERT INTO review_alert (id, store_id, asin, sku, rating, title, body, reviewer, review_date, status)
    SELECT 'wide-review-' || n, '${store.id}', printf('B0WIDE%05d', n), printf('WIDE-SKU-LONG-%05d', n), 1 + n % 2,
           '${LONG}', '${LONG}${LONG}', 'Reviewer With A Long Name ' || n, '2026-06-15', 'new'
    FROM seq;`);
  await driver.reload();
  await driver.resize(900, 600);
});

after(async () => {
  // Every row written here belongs to a demonstration store and goes with it.
  await driver?.endSeeded();
});

test('at 900 px the products table keeps "状态" in view', async () => {
  await driver.navigate('#/products');
  await waitPage('return document.querySelectorAll("[data-testid=products-table] tbody tr.ant-table-row").length;', (n) => n === 20);
  const shown = await page(`${SHOWN('products-table', '状态', '[data-testid=health-tag]')}`);
  assert.ok(shown.cells?.length === 5, JSON.stringify(shown));
  assert.deepEqual(shown.cells.filter((c) => !c.inside || !c.uncovered), [], JSON.stringify(shown));
  const head = await page(`const table = document.querySelector("[data-testid=products-table]");
    const view = table.querySelector(".ant-table-content").getBoundingClientRect();
    const th = [...table.querySelectorAll("thead th")].find((h) => h.textContent.trim() === "状态" && T.visible(h)).getBoundingClientRect();
    return th.left >= view.left && th.right <= view.right + 0.5;`);
  assert.equal(head, true);
  await driver.screenshot('wide-products-900');
});

test('at 900 px the review table keeps "处理" and "忽略" in view and its stars on one line', async () => {
  await driver.navigate('#/customer');
  await waitPage('return document.querySelectorAll("[data-testid=review-table] tbody tr.ant-table-row").length;', (n) => n === 10);
  const shown = await page(`${SHOWN('review-table', '操作', 'button')}`);
  assert.equal(shown.cells?.length, 10, JSON.stringify(shown));
  assert.deepEqual([...new Set(shown.cells.map((c) => c.text))].sort(), ['处理', '忽略'].sort());
  assert.deepEqual(shown.cells.filter((c) => !c.inside || !c.uncovered), [], JSON.stringify(shown));
  const lines = await page(`
    return [...document.querySelectorAll("[data-testid=review-table] tbody tr.ant-table-row")].filter((row) => T.visible(row))
      .map((row) => new Set([...row.querySelectorAll(".ant-rate-star")].map((star) => Math.round(star.getBoundingClientRect().top))).size);`);
  assert.deepEqual(lines, Array(10).fill(1));
  await driver.screenshot('wide-reviews-900');
});

test('at 900 px the review table keeps "状态" in view beside the actions', async () => {
  await driver.navigate('#/customer');
  await waitPage('return document.querySelectorAll("[data-testid=review-table] tbody tr.ant-table-row").length;', (n) => n === 10);
  const shown = await page(`${SHOWN('review-table', '状态', '.ant-tag')}`);
  assert.equal(shown.cells?.length, 5, JSON.stringify(shown));
  assert.deepEqual(shown.cells.filter((c) => !c.inside || !c.uncovered), [], JSON.stringify(shown));
});
