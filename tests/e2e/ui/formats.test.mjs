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

test('a search box shows only its own clear button', async () => {
  await driver.navigate('#/stores');
  await waitPage('return !!document.querySelector("main input[type=search]");', (v) => v === true);
  await page('T.type(document.querySelector("main input[type=search]"), "演示"); return true;');
  // The component's clear button shows; WebKit's own is hidden by the stylesheet (computed
  // styles of that part cannot be read from the page; the screenshot shows it).
  const state = await waitPage(
    `const input = document.querySelector("main input[type=search]");
     const own = input.closest(".ant-input-affix-wrapper")?.querySelector(".ant-input-clear-icon");
     const hidden = [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])
       .some((rule) => rule.selectorText?.includes("::-webkit-search-cancel-button") && rule.style.display === "none");
     return { own: !!own && getComputedStyle(own).visibility !== "hidden", webkitHidden: hidden };`,
    (v) => v.own === true,
  );
  assert.deepEqual(state, { own: true, webkitHidden: true });
  await driver.screenshot('search-box');
});
