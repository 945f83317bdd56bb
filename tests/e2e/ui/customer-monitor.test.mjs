// The customer-service and monitor pages on the real window against the real
// database, with the demonstration data set.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PageDriver } from './page.mjs';

let driver;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

const NO_KEY = '未配置 LLM Key：请在「设置 → 模型配置」填入后再用 AI 起草';
const stats = 'return [...document.querySelectorAll("[data-testid=customer-stat]")].map((e) => e.textContent);';
const row = (table, text) =>
  `[...document.querySelectorAll("[data-testid=${table}] tbody tr")].find((r) => r.textContent.includes(${JSON.stringify(text)}))`;

before(async () => {
  driver = await PageDriver.startSeeded();
});

after(async () => {
  await driver?.endSeeded();
});

test('the customer page shows the first store\'s review with its masked reviewer and the counters', async () => {
  await driver.navigate('#/customer');
  await waitPage(`return ${row('review-table', '盖子漏水')}?.textContent ?? '';`, (t) => t.includes('D*********'));
  assert.deepEqual(await waitPage(stats, (s) => s[0] === '1'), ['1', '1', '0']);
  await new Promise((resolve) => setTimeout(resolve, 800));
  await driver.screenshot('customer');
});

test('"处理" marks the review handled and the counter drops', async () => {
  assert.equal(await page(`return T.click("button", "处理", ${row('review-table', '盖子漏水')});`), true);
  await waitPage(`return ${row('review-table', '盖子漏水')}?.textContent ?? '';`, (t) => t.includes('已处理'));
  assert.deepEqual(await waitPage(stats, (s) => s[0] === '0'), ['0', '1', '0']);
});

test('AI drafting without a key warns with the command\'s message and keeps the typed reply; sending records it', async () => {
  await page('T.click(".ant-tabs-tab-btn", "买家消息"); return true;');
  const message = await waitPage(`return ${row('message-table', '包裹还没到')}?.textContent ?? '';`, (t) => t !== '');
  assert.match(message, /d\*{9}@example\.com/);
  assert.equal(await page(`return T.click("button", "回复", ${row('message-table', '包裹还没到')});`), true);
  const dialog = 'T.modal("回复买家")';
  await waitPage(`return !!${dialog};`, (v) => v === true);
  await driver.type(`${dialog}.querySelector("textarea")`, '您好，已为您催促物流');
  await page(`return T.click("button", "AI 起草", ${dialog});`);
  await waitPage('return T.toasts();', (t) => t.includes(NO_KEY));
  assert.equal(await page(`return ${dialog}.querySelector("textarea").value;`), '您好，已为您催促物流');

  await page(`return T.click("button", "发送回复", ${dialog});`);
  await waitPage('return T.toasts();', (t) => t.includes('已发送（人工确认）'));
  await waitPage(`return !${dialog};`, (v) => v === true);
  await waitPage(`return ${row('message-table', '包裹还没到')}?.textContent ?? '';`, (t) => t.includes('已回复') && t.includes('查看'));
  assert.deepEqual(await waitPage(stats, (s) => s[2] === '1'), ['0', '0', '1']);

  // A sent message opens with its stored reply and offers "重新发送".
  await page(`return T.click("button", "查看", ${row('message-table', '包裹还没到')});`);
  await waitPage(`return ${dialog}?.querySelector("textarea").value;`, (v) => v === '您好，已为您催促物流');
  assert.ok(await page(`return !!T.byText("button", "重新发送", ${dialog});`));
  await page(`return T.click("button", "取消", ${dialog});`);
});

test('a hand-entered buyer message is stored masked', async () => {
  await page('return T.click("button", "录入消息");');
  const dialog = 'T.modal("录入买家消息")';
  await waitPage(`return !!${dialog};`, (v) => v === true);
  await driver.type(`${dialog}.querySelector('input[placeholder^="买家"]')`, '  Alice Chen ');
  await driver.type(`${dialog}.querySelector('input[placeholder="主题"]')`, '想换颜色');
  await page(`return T.click("button", "录入", ${dialog});`);
  await waitPage('return T.toasts();', (t) => t.includes('已录入（买家信息已脱敏）'));
  await waitPage(`return ${row('message-table', '想换颜色')}?.textContent ?? '';`, (t) => t.includes('A*********') && t.includes('待处理'));
});

test('the monitor page counts alerts by type, opens a case and filters open alerts', async () => {
  await driver.navigate('#/monitor');
  const items = 'return [...document.querySelectorAll("[data-testid=alert-item]")].map((e) => e.textContent);';
  const all = await waitPage(items, (list) => list.length === 6);
  assert.ok(all.every((text) => text.includes('处理')), JSON.stringify(all));
  // Seeded severities read as the page's words: a hijack is "高", a suppressed listing "中".
  const severities = await page(`return [...document.querySelectorAll("[data-testid=alert-item]")].map((e) =>
    [e.textContent.includes("检测到跟卖") ? "hijack" : "suppressed", e.querySelector(".ant-tag").textContent]);`);
  assert.deepEqual([...new Set(severities.map((pair) => pair.join(':')))].sort(), ['hijack:高', 'suppressed:中']);
  const counts = await page('return [...document.querySelectorAll("[data-testid=alert-type-count]")].map((e) => e.textContent);');
  assert.deepEqual(counts, ['3', '0', '3', '0', '0']);
  await new Promise((resolve) => setTimeout(resolve, 800));
  await driver.screenshot('monitor');

  await page('const item = [...document.querySelectorAll("[data-testid=alert-item]")].find((e) => e.textContent.includes("检测到跟卖")); return T.click("button", "处理", item);');
  await waitPage('return T.toasts();', (t) => t.includes('已开案，进入案件处理流'));
  await waitPage(items, (list) => list.filter((text) => text.includes('处理中')).length === 1);
  assert.equal((await driver.invoke('list_alert_cases', {})).ok.length, 1);

  await page('return T.click(".ant-segmented-item-label", "未处理");');
  await waitPage(items, (list) => list.length === 5 && !list.some((text) => text.includes('处理中')));

  await driver.pickOption('document', 'monitor-store', '【演示】Brindaro');
  const one = await waitPage(items, (list) => list.length > 0 && list.length < 5);
  assert.ok(one.length >= 1 && one.every((text) => text.includes('Brindaro')), JSON.stringify(one));
});
