// Numbers, the page language and the search boxes on the real window, with
// the program running under a non-Chinese locale (the harness's own).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PageDriver } from './page.mjs';

let driver;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

before(async () => {
  driver = await PageDriver.startSeeded();
});

after(async () => {
  await driver?.endSeeded();
});

test('the page is Chinese and groups thousands whatever the process locale', async () => {
  const [lang, language] = await page('return [document.documentElement.lang, navigator.language];');
  assert.equal(lang, 'zh-CN');
  assert.ok(!language.startsWith('zh'), `the program runs under a non-Chinese locale (${language})`);

  await driver.navigate('#/inventory');
  await waitPage('return document.querySelectorAll("[data-testid=inventory-table] tbody tr.ant-table-row").length;', (n) => n === 9);
  const inbound = await page('return [...document.querySelectorAll("[data-testid=inventory-page] [data-testid=figure-value]")].map((e) => e.textContent)[2];');
  assert.equal(inbound, '1,500');

  await driver.navigate('#/products');
  const bsr = await waitPage(
    'return [...document.querySelectorAll("[data-testid=products-table] tbody tr.ant-table-row")].map((r) => r.textContent).join(" ");',
    (text) => text.includes('#'),
  );
  assert.ok(bsr.includes('#22,000') && bsr.includes('#1,450'), bsr);

  await driver.navigate('#/ppc');
  const impressions = await waitPage(
    'return [...document.querySelectorAll("[data-testid=ppc-table] tbody tr.ant-table-row")].map((r) => r.children[2].textContent);',
    (list) => Array.isArray(list) && list.length > 0,
  );
  assert.ok(impressions.includes('5,200') && impressions.includes('3,100'), JSON.stringify(impressions));
});

test('counts are grouped, and a figure over several currencies keeps each amount whole in the card\'s font at 900 px', async () => {
  const stores = (await driver.invoke('list_stores', {})).ok;
  const us = stores.find((store) => store.countryCode === 'US');
  const term = { storeId: us.id, searchTerm: 'e2e grouped clicks', impressions: 90000, clicks: 3000, spend: 12, sales: 40, orders: 1200 };
  assert.ok('ok' in (await driver.invoke('upsert_ad_search_term', { input: term })));
  // 24 a day over 30 days of lead time and 17 of safety stock, none in stock: 1,128 to order.
  const item = { storeId: us.id, sku: 'E2E-GROUPED', asin: 'B0E2EGROUP', available: 0, inbound: 0, dailySales: 24, leadTimeDays: 30, safetyStockDays: 17 };
  assert.ok('ok' in (await driver.invoke('upsert_inventory', { input: item })));

  // Away first: the pages load their data when they appear.
  await driver.navigate('#/about');
  await waitPage('return !!document.querySelector("[data-testid=system-info]");', (v) => v === true);
  await driver.navigate('#/ppc');
  const cells = await waitPage(
    `const row = [...document.querySelectorAll("[data-testid=ppc-table] tbody tr.ant-table-row")].find((r) => r.textContent.includes("e2e grouped clicks"));
     return row ? [...row.children].map((cell) => cell.textContent) : null;`,
    (v) => Array.isArray(v),
  );
  assert.deepEqual([cells[2], cells[3], cells[5]], ['90,000', '3,000', '1,200']);

  const [width, height] = await page('return [window.innerWidth, window.innerHeight];');
  await driver.resize(900, 700);
  try {
    // Spend and sales hold one amount per currency; the suggestion count is a plain figure.
    const figures = await waitPage(
      `return [...document.querySelectorAll("[data-testid=ppc-stat]")].map((figure) => ({
         text: figure.textContent,
         size: getComputedStyle(figure).fontSize,
         pieces: [...figure.querySelectorAll("span")].filter((span) => span.style.whiteSpace === "nowrap").map((span) => span.getClientRects().length),
       }));`,
      (v) => Array.isArray(v) && v.length === 4 && v[0].text.includes(' · '),
    );
    assert.ok(figures[0].pieces.length > 1, JSON.stringify(figures[0]));
    for (const figure of figures) assert.ok(figure.pieces.every((rects) => rects === 1), `an amount broke across lines: ${JSON.stringify(figure)}`);
    assert.equal(new Set(figures.map((figure) => figure.size)).size, 1, JSON.stringify(figures));
    await driver.screenshot('ppc-900');
  } finally {
    await driver.resize(width, height);
  }

  await driver.navigate('#/inventory');
  const row = await waitPage(
    `const row = [...document.querySelectorAll("[data-testid=inventory-table] tbody tr.ant-table-row")].find((r) => r.textContent.includes("E2E-GROUPED"));
     return row ? [...row.children].map((cell) => cell.textContent) : null;`,
    (v) => Array.isArray(v),
  );
  assert.equal(row[6], '1,128');
});

test('a search box shows only its own clear button', async () => {
  // The store center's own box: until its page has loaded, the page before it (with a
  // search box of its own) stays on screen. Typed into with the keyboard as soon as
  // it shows, while the page's lists may still be arriving.
  const box = 'document.querySelector("[data-testid=store-center-page] input[type=search]")';
  await driver.navigate('#/stores');
  await driver.type(box, '演示');
  // The component's clear button shows; WebKit's own is hidden by the stylesheet (computed
  // styles of that part cannot be read from the page; the screenshot shows it).
  const state = await waitPage(
    `const input = ${box};
     const own = input.closest(".ant-input-affix-wrapper")?.querySelector(".ant-input-clear-icon");
     const hidden = [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])
       .some((rule) => rule.selectorText?.includes("::-webkit-search-cancel-button") && rule.style.display === "none");
     return { own: !!own && getComputedStyle(own).visibility !== "hidden", webkitHidden: hidden };`,
    (v) => v.own === true,
  );
  assert.deepEqual(state, { own: true, webkitHidden: true });
  await driver.screenshot('search-box');
});
