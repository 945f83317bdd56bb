// Finance list pages with answers large enough to arrive in pieces: each
// table draws its first rows while its answer is still arriving (under the
// loading text, before the pager of the whole list), and the same rows stay
// first once the whole answer is known.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PageDriver, sql, numberedForDemo } from './page.mjs';

const ROWS = 20000;

let driver;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

before(async () => {
  driver = await PageDriver.start();
  await driver.invoke('set_config', { key: 'onboarding_seen', value: '1' });
  await driver.invoke('clear_demo_data');
  assert.ok((await driver.invoke('seed_demo_data')).ok);
  sql(`${numberedForDemo(ROWS)}
    INSERT INTO tax_record (id, store_id, country_code, tax_type, tax_rate, gross_sales, currency, facilitated, period)
    SELECT 'early-tax-' || n, demo.id, 'DE', 'VAT', 0.19, 1000, 'EUR', n % 2, printf('P%05d', n)
    FROM seq JOIN demo ON demo.k = seq.n % 3;`);
  sql(`${numberedForDemo(ROWS)}
    INSERT INTO inventory_item (id, store_id, sku, asin, available, inbound, daily_sales)
    SELECT 'early-inv-' || n, demo.id, printf('EARLY-%05d', n), printf('B0EARLY%05d', n), n % 50, 0, 1.5
    FROM seq JOIN demo ON demo.k = seq.n % 3;`);
  sql(`${numberedForDemo(ROWS)}
    INSERT INTO return_record (id, store_id, sku, asin, reason, quantity, refund_amount, sellable, unsellable, units_sold, report_date)
    SELECT 'early-ret-' || n, demo.id, printf('EARLY-%05d', n), printf('B0EARLY%05d', n), 'defective', 1 + n % 4, 9.5, 1, n % 4,
           20 + n % 30, '2026-01-01'
    FROM seq JOIN demo ON demo.k = seq.n % 3;`);
  await driver.reload();
});

after(async () => {
  if (!driver) return;
  // Every row written here belongs to a demonstration store and goes with it.
  await driver.invoke('clear_demo_data').catch(() => {});
  await driver.end().catch(() => {});
});

test('inventory, returns and tax tables draw their first rows before the whole answer is known', async () => {
  for (const [route, table] of [
    ['#/inventory', 'inventory-table'],
    ['#/returns', 'returns-table'],
    ['#/tax', 'tax-table'],
  ]) {
    await driver.navigate('#/about');
    await waitPage('return !!document.querySelector("[data-testid=system-info]");', (v) => v === true);
    // Notes the rows drawn at any moment the table was still waiting for the rest of its answer.
    await page(`window.__ovEarly = null;
      window.__ovWatch?.disconnect();
      window.__ovWatch = new MutationObserver(() => {
        const root = document.querySelector("[data-testid=${table}]");
        if (!root || window.__ovEarly) return;
        const rows = [...root.querySelectorAll("tbody tr.ant-table-row")];
        const footer = root.querySelector(".ant-table-footer");
        if (rows.length > 0 && footer && footer.textContent.includes("加载中")) {
          window.__ovEarly = { rows: rows.map((row) => row.cells[0].textContent), pager: !!root.closest(".ant-table-wrapper").querySelector(".ant-pagination") };
        }
      });
      window.__ovWatch.observe(document.body, { childList: true, subtree: true, characterData: true });
      return true;`);
    await driver.navigate(route);
    const whole = await waitPage(
      `const root = document.querySelector("[data-testid=${table}]")?.closest(".ant-table-wrapper");
       return root && root.querySelector(".ant-pagination") && !root.querySelector(".ant-table-footer")
         ? [...root.querySelectorAll("tbody tr.ant-table-row")].map((row) => row.cells[0].textContent) : null;`,
      (rows) => rows !== null && rows.length > 0,
      120000,
    );
    const early = await page('window.__ovWatch.disconnect(); return window.__ovEarly;');
    assert.ok(early, `${route} drew no rows before its whole answer`);
    assert.equal(early.pager, false, route);
    // The early rows are the first rows of the whole list, in its order (their first cells: the
    // others may still wait for figures).
    assert.deepEqual(early.rows.slice(0, 3), whole.slice(0, 3), route);
  }
});
