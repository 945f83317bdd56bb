// The advertising page and the listing factory on the real window against
// the real database (demonstration data; no language model configured).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PageDriver } from './page.mjs';

let driver;
let seededHere = false;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

before(async () => {
  driver = await PageDriver.start();
  await driver.invoke('set_config', { key: 'onboarding_seen', value: '1' });
  seededHere = 'ok' in (await driver.invoke('seed_demo_data'));
  await driver.reload();
});

after(async () => {
  if (driver) {
    if (seededHere) await driver.invoke('clear_demo_data').catch(() => {});
    await driver.end().catch(() => {});
  }
});


// The PPC card's spend figure: the search terms' spend summed per store
// currency (the demonstration stores use EUR, JPY and USD), one amount each.
function spendFigure(stores, terms) {
  const spend = new Map();
  for (const term of terms) {
    const currency = stores.find((store) => store.id === term.storeId).currency;
    spend.set(currency, (spend.get(currency) ?? 0) + term.spend);
  }
  const signs = { EUR: '€', JPY: '¥', USD: '$' };
  return [...spend]
    .sort(([a], [b]) => a.localeCompare(b))
    .map(([c, v]) => `${signs[c]}${Math.round(v).toLocaleString('en-US')}`)
    .join(' · ');
}

test('the advertising page shows the search terms with their suggestions and filters them', async () => {
  // A yen term far above the others: the average ACOS is never taken over amounts of several currencies.
  const jp = (await driver.invoke('list_stores', {})).ok.find((store) => store.currency === 'JPY');
  const yen = { storeId: jp.id, searchTerm: 'e2e 水杯 jp', impressions: 100, clicks: 10, spend: 150000, sales: 200000, orders: 3 };
  assert.ok('ok' in (await driver.invoke('upsert_ad_search_term', { input: yen })));
  const terms = (await driver.invoke('list_ad_search_terms', {})).ok;
  const suggestions = (await driver.invoke('ppc_suggestions', { acosTarget: 0.2 })).ok;
  assert.ok(terms.length > 0 && suggestions.length > 0, 'demo data has search terms and suggestions');

  await driver.navigate('#/ppc');
  const table = 'document.querySelector("[data-testid=ppc-table]")';
  await waitPage(`return ${table}?.querySelector(".ant-pagination-total-text")?.textContent;`, (t) => t === `共 ${terms.length} 个搜索词`);
  const stats = await page('return [...document.querySelectorAll("[data-testid=ppc-stat]")].map((e) => e.textContent);');
  assert.equal(stats[3], String(suggestions.length));
  const stores = (await driver.invoke('list_stores', {})).ok;
  assert.equal(stats[0], spendFigure(stores, terms));
  // The average ACOS too is one figure per currency: the spend of a currency over its sales.
  const perCurrency = new Map();
  for (const term of terms) {
    const currency = stores.find((store) => store.id === term.storeId).currency;
    const [spent, sold] = perCurrency.get(currency) ?? [0, 0];
    perCurrency.set(currency, [spent + term.spend, sold + term.sales]);
  }
  const acos = [...perCurrency]
    .sort(([a], [b]) => a.localeCompare(b))
    .map(([currency, [spent, sold]]) => `${currency} ${(sold > 0 ? (spent / sold) * 100 : 0).toFixed(1)}%`);
  assert.ok(acos.length > 1, 'the demonstration stores use several currencies');
  assert.equal(stats[2], acos.join(' · '));

  const negateCount = suggestions.filter((s) => s.kind === 'negate').length;
  const banner = await page('return document.querySelector("[data-testid=ppc-banner]").textContent;');
  assert.ok(banner.includes(`${negateCount} 个高花费零转化词建议否定`), banner);
  // The page indexes suggestions by search term (the later one counts).
  const kindOf = new Map(suggestions.map((s) => [s.searchTerm, s.kind]));
  const negatedRows = terms.filter((t) => kindOf.get(t.searchTerm) === 'negate').length;
  assert.ok(negatedRows > 0);

  await page('return T.click(".ant-segmented-item-label", "建议否定");');
  const tags = await waitPage(
    `return [...${table}.querySelectorAll("tbody tr.ant-table-row")].map((r) => r.lastElementChild.textContent);`,
    (t) => Array.isArray(t) && t.length === negatedRows,
  );
  assert.ok(tags.every((t) => t === '否定'), JSON.stringify(tags));
  const infinite = await page(`return [...${table}.querySelectorAll("tbody tr.ant-table-row")].map((r) => r.children[6].textContent);`);
  assert.ok(infinite.every((t) => t === '∞'), `zero-order spend reads ∞: ${JSON.stringify(infinite)}`);
  await page('return T.click(".ant-segmented-item-label", "全部");');

  await page('return T.click("[data-testid=ppc-banner] button", "生成变更计划");');
  await waitPage('return T.toasts();', (t) => t.includes('将为选中建议生成变更计划，走审批范式（T36 后续接线）'));

  await page(`const row = ${table}.querySelector("tbody tr.ant-table-row");
    row.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 400, clientY: 400 }));
    return true;`);
  const items = await waitPage(
    'return [...document.querySelectorAll(".ov-row-menu .ant-dropdown-menu-item")].filter((i) => T.visible(i)).map((i) => i.textContent);',
    (t) => Array.isArray(t) && t.length >= 2,
  );
  assert.equal(items[0], '复制搜索词');
  assert.equal(items.at(-1), '在亚马逊搜索该词');
  await page('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;');

  const shot = await driver.screenshot('ppc');
  assert.ok(shot.endsWith('ppc.png'));
});

test('the listing factory checks, saves, confirms and applies a draft; generation without a model is refused', async () => {
  await driver.navigate('#/listing');
  const pageRoot = 'document.querySelector("[data-testid=listing-page]")';
  await waitPage(`return ${pageRoot}?.querySelector("#listing-store")?.closest(".ant-select")?.textContent;`, (t) => typeof t === 'string' && t.includes('（'));
  await waitPage(`return ${pageRoot}.textContent.includes("暂无草稿，填写上方产品信息并保存草稿");`, (v) => v === true);

  await page('return T.click("button", "生成优化 Listing");');
  await waitPage('return T.toasts();', (t) => t.includes('请填写产品名称'));

  await driver.type('document.querySelector("#listing-product-name")', '不锈钢真空保温水杯 600ml');
  await driver.type('document.querySelector("#listing-keywords")', 'water bottle, Insulated ');
  await page('return T.click("button", "生成优化 Listing");');
  await waitPage('return T.toasts();', (t) => t.some((x) => x.includes('未配置「chat」默认模型')));
  assert.equal((await driver.invoke('list_listing_drafts', {})).ok.length, 0, 'a refused generation writes nothing');

  await page('return T.click("button", "合规校验");');
  await waitPage('return T.toasts();', (t) => t.includes('请先填写标题 / 五点描述再校验'));

  await driver.type('document.querySelector("#listing-title")', 'x'.repeat(201));
  await driver.type('document.querySelector("#listing-bullets")', 'The #1 water bottle\n\n keeps cold ');
  assert.equal(await page('return document.querySelector("[data-testid=title-counter]").textContent;'), '201 / 200 字符 ✗');
  await page('return T.click("button", "合规校验");');
  const checks = await waitPage(
    'return [...document.querySelectorAll("[data-testid=compliance-checks] [data-level]")].map((c) => [c.dataset.level, c.textContent]);',
    (c) => Array.isArray(c) && c.length === 4,
  );
  assert.deepEqual(checks, [
    ['fail', '命中违禁/夸大词：#1'],
    ['fail', '标题超长 201/200 字符'],
    ['warn', '未覆盖关键词：insulated'],
    ['warn', '建议补 A+ 图文模块提升转化'],
  ]);

  await driver.type('document.querySelector("#listing-title")', 'Insulated water bottle 600ml');
  await driver.type('document.querySelector("#listing-bullets")', 'keeps cold 24h');
  await page('return T.click("button", "保存草稿");');
  await waitPage('return T.toasts();', (t) => t.includes('草稿已保存'));
  const item = 'document.querySelector("[data-testid=draft-item]")';
  await waitPage(`return ${item}?.querySelector(".ant-tag")?.textContent;`, (t) => t === '待确认');

  await page(`return T.click("button", "确认", ${item});`);
  await waitPage('return T.toasts();', (t) => t.includes('已确认，可应用到店铺草稿'));
  await waitPage(`return ${item}?.querySelector(".ant-tag")?.textContent;`, (t) => t === '已确认');
  await page(`return T.click("button", "应用", ${item});`);
  await waitPage('return T.toasts();', (t) => t.includes('已应用到店铺草稿'));
  await waitPage(`return ${item}?.querySelector(".ant-tag")?.textContent;`, (t) => t === '已应用');
  const drafts = (await driver.invoke('list_listing_drafts', {})).ok;
  assert.equal(drafts.length, 1);
  assert.equal(drafts[0].status, 'applied');

  // Saving again keeps the draft's id: still one draft; after "清空" a new one is made.
  await page('return T.click("button", "保存草稿");');
  await waitPage(`return ${item}?.querySelector(".ant-tag")?.textContent;`, (t) => t === '待确认');
  assert.equal((await driver.invoke('list_listing_drafts', {})).ok.length, 1);
  await page('return T.click("button", "清空");');
  assert.equal(await page('return document.querySelector("#listing-title").value;'), '');
  await page('return T.click("button", "保存草稿");');
  await waitPage('return document.querySelectorAll("[data-testid=draft-item]").length;', (n) => n === 2);

  await waitPage('return T.toasts().length;', (n) => n === 0);
  const shot = await driver.screenshot('listing');
  assert.ok(shot.endsWith('listing.png'));
});

test("a deleted store's search terms keep its currency in the spend figure", async () => {
  // A soft-deleted store's records stay, and so does their currency: its euros
  // are never added to the dollars.
  const stores = (await driver.invoke('list_stores', {})).ok;
  const terms = (await driver.invoke('list_ad_search_terms', {})).ok;
  const euroStore = stores.find((store) => store.currency === 'EUR');
  assert.ok(terms.some((term) => term.storeId === euroStore.id), 'the euro store has search terms');
  const expected = spendFigure(stores, terms);

  assert.ok('ok' in (await driver.invoke('delete_store', { id: euroStore.id })));
  await driver.navigate('#/ppc');
  const table = 'document.querySelector("[data-testid=ppc-table]")';
  await waitPage(`return ${table}?.querySelector(".ant-pagination-total-text")?.textContent;`, (t) => t === `共 ${terms.length} 个搜索词`);
  const figure = await waitPage('return document.querySelector("[data-testid=ppc-stat]")?.textContent;', (t) => !!t);
  assert.equal(figure, expected);
  // The store choices offer "全部店铺" and the live stores only.
  await page('document.querySelector("[data-testid=ppc-page] .ant-select").dispatchEvent(new MouseEvent("mousedown", { bubbles: true })); return true;');
  const choices = await waitPage(
    'return [...document.querySelectorAll(".ant-select-item-option")].filter((o) => T.visible(o)).map((o) => o.textContent);',
    (t) => Array.isArray(t) && t.length > 0,
  );
  assert.equal(choices.length, stores.length);
  assert.ok(!choices.some((choice) => choice.startsWith(euroStore.displayName)), JSON.stringify(choices));
});
