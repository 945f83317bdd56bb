// The inventory, returns, reimbursement and tax pages on the real window
// against the demonstration data.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { PageDriver } from './page.mjs';

let driver;
let seededHere = false;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

// The local calendar date `days` before today, as the program counts claim windows.
function daysAgo(days) {
  const date = new Date();
  date.setDate(date.getDate() - days);
  const pad = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

const rowCount = (testId) => `return document.querySelectorAll("[data-testid=${testId}] tbody tr.ant-table-row").length;`;
const figures = (testId) => `return [...document.querySelectorAll("[data-testid=${testId}] [data-testid=figure-value]")].map((e) => e.textContent);`;
const rowWith = (testId, text) =>
  `[...document.querySelectorAll("[data-testid=${testId}] tbody tr.ant-table-row")].find((r) => r.textContent.includes(${JSON.stringify(text)}))`;

let fileClaimId;
let staleClaimId;
let oldClaimId;

before(async () => {
  driver = await PageDriver.start();
  await driver.invoke('set_config', { key: 'onboarding_seen', value: '1' });
  seededHere = 'ok' in (await driver.invoke('seed_demo_data'));
  const stores = (await driver.invoke('list_stores', {})).ok;
  const us = stores.find((store) => store.countryCode === 'US');
  // One claim whose window closes in 5 days, one that is filed behind the page's back.
  fileClaimId = (
    await driver.invoke('create_claim', {
      input: { storeId: us.id, claimType: 'lost', sku: 'E2E-FILE', asin: 'B0E2E00001', quantity: 2, unitCost: 5, eventDate: daysAgo(55) },
    })
  ).ok;
  staleClaimId = (
    await driver.invoke('create_claim', {
      input: { storeId: us.id, claimType: 'damaged', sku: 'E2E-STALE', quantity: 1, unitCost: 3, eventDate: daysAgo(10) },
    })
  ).ok;
  // One whose window closed long ago (the demonstration claims are dated inside their window).
  oldClaimId = (
    await driver.invoke('create_claim', {
      input: { storeId: us.id, claimType: 'lost', sku: 'E2E-OLD', quantity: 1, unitCost: 4, eventDate: daysAgo(90) },
    })
  ).ok;
  assert.ok(fileClaimId && staleClaimId && oldClaimId);
  await driver.reload();
});

after(async () => {
  if (driver && seededHere) await driver.invoke('clear_demo_data').catch(() => {});
  if (driver) await driver.end().catch(() => {});
});

test('inventory shows the plans and exports every SKU that needs stock, whatever the search', async () => {
  await driver.navigate('#/inventory');
  await waitPage(rowCount('inventory-table'), (n) => n === 9);
  const [high, week, inbound, need] = await page(figures('inventory-page'));
  assert.deepEqual([high, week, need], ['9', '6', '9']);
  assert.match(inbound, /^1.?500$/);
  await driver.screenshot('inventory');

  await driver.type('document.querySelector("[data-testid=inventory-page] input[placeholder=\'搜索 SKU / ASIN\']")', 'b0demo0002');
  await waitPage(rowCount('inventory-table'), (n) => n === 3);
  assert.equal(await page('return T.click("button", "导出采购单");'), true);
  const toasts = await waitPage('return T.toasts();', (t) => t.some((x) => x.startsWith('已导出采购单：')));
  const path = toasts.find((x) => x.startsWith('已导出采购单：')).slice('已导出采购单：'.length);
  assert.match(path, /exports\/采购单_\d{4}-\d{2}-\d{2}\.csv$/);
  const csv = readFileSync(path, 'utf8');
  assert.ok(csv.startsWith('\uFEFFSKU,ASIN,可售,在途,日均销量,建议采购量,断货风险\n'));
  const lines = csv.trimEnd().split('\n');
  assert.equal(lines.length, 10, 'the header and all nine SKUs');
  assert.ok(lines.includes('US-1002,B0DEMO0002,35,0,9.5,526,high'), lines.join(' | '));
});

test('returns show the rate figures, the reason ranking and abnormal SKUs', async () => {
  await driver.navigate('#/returns');
  await waitPage(rowCount('returns-table'), (n) => n === 3);
  // Refunds of the three stores stay apart, each under its store's currency.
  assert.deepEqual(await page(figures('returns-page')), ['15.0%', '€358 · ¥358 · $358', '22%', '78%']);
  assert.ok((await page(`return ${rowWith('returns-table', 'JP-1003')}.textContent;`)).includes('¥358'));
  const reasons = await page('return document.querySelector("[data-testid=return-reasons]").textContent;');
  assert.ok(reasons.includes('质量问题') && reasons.includes('100%'), reasons);
  assert.equal(await page('return document.querySelectorAll("[data-testid=returns-table] tr.ov-loss-row").length;'), 3);
  await driver.screenshot('returns');
});

test('claims: closed windows, the filter, a rejected submit and a successful one', async () => {
  await driver.navigate('#/reimbursement');
  await waitPage(rowCount('claims-table'), (n) => n === 6);
  const [pending, , , closing] = await page(figures('reimbursement-page'));
  assert.equal(closing, '1');
  // Each demonstration store claims 78 in its own currency; the two claims made here are in dollars.
  assert.equal(pending, '€78 · ¥78 · $91');
  assert.ok((await page(`return ${rowWith('claims-table', 'DE-1001')}.textContent;`)).includes('€78'));
  const oldRow = await page(`return ${rowWith('claims-table', 'E2E-OLD')}.textContent;`);
  assert.ok(oldRow.includes('已关') && oldRow.includes('窗口已关'), oldRow);
  // The demonstration claim is a warehouse loss found 20 days ago, its window still open.
  const demoRow = await page(`return ${rowWith('claims-table', 'US-1001')}.textContent;`);
  for (const part of ['仓内丢失', daysAgo(20), '40 天', '待提交']) assert.ok(demoRow.includes(part), `${part} in ${demoRow}`);

  assert.equal(await page('return T.click(".ant-segmented-item-label", "待提交");'), true);
  await waitPage(rowCount('claims-table'), (n) => n === 5);

  // Filed elsewhere after the page loaded: the page's submit is refused with the command's message.
  assert.ok('ok' in (await driver.invoke('file_claim', { id: staleClaimId })));
  assert.equal(await page(`return T.click("button", "提交索赔", ${rowWith('claims-table', 'E2E-STALE')});`), true);
  await waitPage('return T.click(".ant-popconfirm-buttons button", "提交");', (ok) => ok === true);
  await waitPage('return T.toasts();', (t) => t.includes('参数无效: 索赔当前状态 filed，非法流转（需 discovered）'));
  // The first confirmation has to be gone before the next one opens.
  await waitPage('return [...document.querySelectorAll(".ant-popconfirm")].some((p) => T.visible(p) && !p.classList.contains("ant-popover-hidden"));', (v) => v === false);

  assert.equal(await page(`return T.click("button", "提交索赔", ${rowWith('claims-table', 'E2E-FILE')});`), true);
  await waitPage('return T.click(".ant-popconfirm-buttons button", "提交");', (ok) => ok === true);
  await waitPage('return T.toasts();', (t) => t.includes('已提交索赔'));
  await waitPage(rowCount('claims-table'), (n) => n === 3);
  assert.equal(await page('return T.click(".ant-segmented-item-label", "全部");'), true);
  await waitPage(`return ${rowWith('claims-table', 'E2E-FILE')}?.textContent ?? "";`, (t) => t.includes('已提交'));
  const filed = (await driver.invoke('list_claims', {})).ok.find((claim) => claim.id === fileClaimId);
  assert.equal(filed.status, 'filed');
  await driver.screenshot('reimbursement');
});

test('tax: summary by region, basis switch and store choice', async () => {
  await driver.navigate('#/tax');
  await waitPage(rowCount('tax-table'), (n) => n === 3);
  // One amount per currency: the German, Japanese and US VAT are never added up.
  assert.deepEqual(await page(figures('tax-page')), ['€3,960 · ¥2,255 · $1,676', '€3,960 · ¥2,255', '$1,676', '2026-07-31']);
  const headers = 'return [...document.querySelectorAll("[data-testid=tax-table] thead th")].map((th) => th.textContent);';
  assert.ok((await page(headers)).includes('销售额(含税)'));
  const us = `${rowWith('tax-table', 'sales_tax')}`;
  assert.equal(await page(`return ${us}.classList.contains("ov-loss-row");`), true);
  assert.ok((await page(`return ${us}.textContent;`)).includes('$24,800'));
  await driver.screenshot('tax');

  await driver.pickOption('document.querySelector("[data-testid=tax-page]")', 'tax-basis', '口径：不含税');
  await waitPage(headers, (h) => h.includes('销售额(不含税)'));
  await waitPage(`return ${us}?.textContent ?? "";`, (t) => t.includes('$23,124'));

  await driver.pickOption('document.querySelector("[data-testid=tax-page]")', 'finance-store', '【演示】厨房品牌站 · 德国（DE）');
  await waitPage(rowCount('tax-table'), (n) => n === 1);
  assert.deepEqual(await page(figures('tax-page')), ['€3,960', '€3,960', '€0', '—']);

  await driver.pickOption('document.querySelector("[data-testid=tax-page]")', 'finance-store', '【演示】户外优选 · 日本（JP）');
  await waitPage(`return ${rowWith('tax-table', 'CT')}?.textContent ?? "";`, (t) => t.includes('¥'));
  assert.deepEqual(await page(figures('tax-page')), ['¥2,255', '¥2,255', '¥0', '—']);
});

// Every list page, from its first drawing on: its empty texts must never
// show (each page has data here), and each figure shows nothing (a busy
// placeholder) until it shows its final value.
test('list pages show a busy state, never their empty text or a zero figure, until their first answer', async () => {
  const stores = (await driver.invoke('list_stores', {})).ok;
  // The listing page lists the drafts of the first store.
  assert.ok((await driver.invoke('save_listing_draft', { input: { storeId: stores[0].id, productName: 'E2E 草稿', targetLocale: 'en-US' } })).ok);
  const figures = '[data-testid=figure-value], [data-testid=ppc-stat], [data-testid=customer-stat], [data-testid^=stat-], [data-testid=alert-type-count]';
  const pages = [
    ['#/returns', 'returns-page', '[data-testid=returns-table] tbody tr.ant-table-row', ['暂无退货数据']],
    ['#/inventory', 'inventory-page', '[data-testid=inventory-table] tbody tr.ant-table-row', ['暂无库存数据']],
    ['#/reimbursement', 'reimbursement-page', '[data-testid=claims-table] tbody tr.ant-table-row', ['暂无差异工单']],
    ['#/tax', 'tax-page', '[data-testid=tax-table] tbody tr.ant-table-row', ['暂无税务数据']],
    ['#/products', 'products-page', '[data-testid=products-table] tbody tr.ant-table-row', ['暂无商品']],
    ['#/ppc', 'ppc-page', '[data-testid=ppc-table] tbody tr.ant-table-row', ['暂无搜索词数据']],
    ['#/monitor', 'monitor-page', '[data-testid=alert-item]', ['暂无告警']],
    ['#/customer', 'customer-page', '[data-testid=review-table] tbody tr.ant-table-row', ['暂无差评']],
    ['#/listing', 'listing-page', '[data-testid=draft-item]', ['暂无草稿']],
  ];
  for (const [route, pageId, rowSelector, emptyTexts] of pages) {
    await driver.navigate('#/about');
    await waitPage('return !!document.querySelector("[data-testid=system-info]");', (v) => v === true);
    // Watches every change of the page from before it is first drawn.
    await page(`window.__ovSeen = { empty: [], figures: new Map() };
      window.__ovWatch?.disconnect();
      window.__ovWatch = new MutationObserver(() => {
        const root = document.querySelector("[data-testid=${pageId}]");
        if (!root) return;
        for (const text of ${JSON.stringify(emptyTexts)}) if (root.textContent.includes(text)) window.__ovSeen.empty.push(text);
        root.querySelectorAll(${JSON.stringify(figures)}).forEach((figure, index) => {
          const seen = window.__ovSeen.figures.get(index) ?? new Set();
          seen.add(figure.textContent);
          window.__ovSeen.figures.set(index, seen);
        });
      });
      window.__ovWatch.observe(document.body, { childList: true, subtree: true, characterData: true });
      return true;`);
    await driver.navigate(route);
    await waitPage(
      `const root = document.querySelector("[data-testid=${pageId}]");
       return !!root && root.querySelectorAll(${JSON.stringify(rowSelector)}).length > 0 &&
         [...root.querySelectorAll(${JSON.stringify(figures)})].every((figure) => figure.textContent !== "");`,
      (v) => v === true,
    );
    const seen = await page(`window.__ovWatch.disconnect();
      const finals = [...document.querySelectorAll("[data-testid=${pageId}] :is(${figures})")].map((figure) => figure.textContent);
      return { empty: window.__ovSeen.empty, finals, figures: [...window.__ovSeen.figures].map(([index, texts]) => [index, [...texts]]) };`);
    assert.deepEqual(seen.empty, [], `${route} showed its empty text before its answer`);
    for (const [index, texts] of seen.figures) {
      const early = texts.filter((text) => text !== '' && text !== seen.finals[index]);
      assert.deepEqual(early, [], `${route} figure ${index} read ${JSON.stringify(early)} before ${JSON.stringify(seen.finals[index])}`);
    }
  }
});
