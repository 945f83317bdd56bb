// The MCP access page on the real window against the real database: the
// capability list, issuing a token shown once, a rejected issue, revoking.
import assert from 'node:assert/strict';
import { accessSync, constants, realpathSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { KEY, PageDriver } from './page.mjs';

let driver;
let seededHere = false;
const issuedIds = [];
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

const ISSUE = 'T.modal("签发 Scoped Token")';
const ISSUED = 'T.modal("Token 已签发")';
const tokensCard = '[...document.querySelectorAll(".ant-card")].find((c) => c.querySelector("[data-testid=mcp-tokens]"))';
const activeCount = () => page('return document.querySelector("[data-testid=mcp-active-count]").textContent;');
const tokenRow = (name) =>
  `[...document.querySelectorAll("[data-testid=mcp-tokens] tbody tr")].find((r) => r.textContent.includes(${JSON.stringify(name)}))`;

before(async () => {
  driver = await PageDriver.start();
  await driver.invoke('set_config', { key: 'onboarding_seen', value: '1' });
  seededHere = 'ok' in (await driver.invoke('seed_demo_data'));
  await driver.reload();
  await driver.navigate('#/mcp');
  await waitPage('return !!document.querySelector("[data-testid=mcp-page]");', (v) => v === true);
});

after(async () => {
  if (!driver) return;
  // Tokens cannot be deleted; leave none of ours usable.
  for (const id of issuedIds) await driver.invoke('revoke_mcp_token', { id }).catch(() => {});
  if (seededHere) await driver.invoke('clear_demo_data').catch(() => {});
  await driver.end().catch(() => {});
});

test('the page lists the seven capabilities, the known clients and the manual snippet', async () => {
  const rows = await waitPage(
    'return [...document.querySelectorAll("[data-testid=mcp-capabilities] tbody tr.ant-table-row")].map((r) => [...r.cells].map((c) => c.textContent));',
    (r) => Array.isArray(r) && r.length === 7,
  );
  assert.deepEqual(rows[0].slice(0, 2), ['list_stores', '只读']);
  assert.deepEqual(rows[6].slice(0, 2), ['ppc_apply_optimization', '写·审批']);
  const switches = await page(
    'return [...document.querySelectorAll("[data-testid=mcp-capabilities] .ant-switch")].map((s) => s.classList.contains("ant-switch-checked"));',
  );
  assert.deepEqual(switches, [true, true, true, true, true, true, false]);
  assert.equal(await page('return document.querySelectorAll("[data-testid=mcp-client]").length;'), 6);
  const snippet = JSON.parse(await page('return document.querySelector("[data-testid=mcp-snippet]").textContent;'));
  assert.deepEqual(Object.keys(snippet.mcpServers.orvanta.env), ['ORVANTA_MCP_PORT', 'ORVANTA_MCP_TOKEN']);
  // The bridge beside the running program: in the build tree as in the installed bin/.
  const bridge = join(dirname(realpathSync(process.env.ORVANTA_E2E_APP)), 'orvanta-mcp');
  assert.equal(await waitPage('return JSON.parse(document.querySelector("[data-testid=mcp-snippet]").textContent).mcpServers.orvanta.command;', (c) => c === bridge), bridge);
  accessSync(bridge, constants.X_OK);
  assert.match(await page('return document.querySelector("[data-testid=mcp-audit]").textContent;'), /^累计 \d+ 次 MCP 调用$/);

  await page('return T.click("button", "测试连接");');
  await waitPage('return T.toasts();', (t) => t.includes('连接测试将在 sidecar 启动接入后开放'));

  const manual = '[...document.querySelectorAll(".ant-card")].find((c) => c.querySelector("[data-testid=mcp-snippet]"))';
  // A scripted click is no user gesture, so the web view may refuse the
  // clipboard; either toast shows the button reaches the copy helper.
  await page(`return T.click("button", "复制", ${manual});`);
  await waitPage('return T.toasts();', (t) => t.includes('已复制') || t.includes('复制失败'));
});

test('issuing from a client line shows the token once and lists it without its text', async () => {
  const before = Number(await activeCount());
  await page(`const line = [...document.querySelectorAll("[data-testid=mcp-client]")].find((l) => l.textContent.includes("Claude Code"));
    return T.click("button", "接入", line);`);
  await waitPage(`return ${ISSUE}?.querySelector('#name').value;`, (v) => v === 'Claude Code');
  await driver.type(`${ISSUE}.querySelector('#name')`, 'Claude Code #e2e');
  await driver.pickOption(ISSUE, 'capabilities', 'profit_query（只读）');
  // The capability list stays open over the field below it: Escape closes the list, not the dialog.
  await driver.press(KEY.escape);
  await waitPage('return [...document.querySelectorAll(".ant-select-dropdown")].some((d) => T.visible(d) && !d.className.includes("hidden"));', (open) => open === false);
  await driver.type(`${ISSUE}.querySelector('#storeScope')`, ' , store-e2e ,, ');
  await page(`return T.click("button", "签发", ${ISSUE});`);

  const token = await waitPage(
    `return ${ISSUED}?.querySelector("[data-testid=mcp-token-text]")?.textContent;`,
    (t) => typeof t === 'string' && t.length > 0,
  );
  assert.match(token, /^[0-9a-f]{64}$/);
  assert.equal(await page(`return ${ISSUED}.textContent.includes("此明文仅展示一次，请立即复制保存。关闭后将无法再次查看。");`), true);

  const listed = (await driver.invoke('list_mcp_tokens')).ok.find((t) => t.name === 'Claude Code #e2e');
  issuedIds.push(listed.id);
  assert.deepEqual(listed.storeScope, ['store-e2e']);
  assert.deepEqual(listed.capabilities, ['profit_query']);
  assert.ok(!JSON.stringify(listed).includes(token));

  await page(`return T.click("button", "我已保存", ${ISSUED});`);
  await waitPage(`return !${ISSUED};`, (v) => v === true);
  await driver.screenshot('mcp');
  assert.equal(await page(`return document.body.innerHTML.includes(${JSON.stringify(token)});`), false, 'the token is gone from the page');
  const line = await waitPage(`return ${tokenRow('Claude Code #e2e')}?.textContent;`, (t) => typeof t === 'string');
  assert.ok(line.includes('profit_query · 1 店铺') && line.includes('生效'), line);
  await waitPage('return document.querySelector("[data-testid=mcp-active-count]").textContent;', (t) => Number(t) === before + 1);
});

test('the issue dialog validates at its fields, and a blank name is refused by the command', async () => {
  await page(`return T.click("button", "签发", ${tokensCard});`);
  await waitPage(`return !!${ISSUE};`, (v) => v === true);
  assert.equal(await page(`return ${ISSUE}.querySelector('#name').value;`), '', 'the dialog forgot the last values');
  await page(`return T.click("button", "签发", ${ISSUE});`);
  const errors = await waitPage(`return T.errors(${ISSUE});`, (e) => Array.isArray(e) && e.length >= 2);
  assert.deepEqual(errors.sort(), ['请输入 token 名称', '至少选一项能力'].sort());

  await driver.type(`${ISSUE}.querySelector('#name')`, '   ');
  await driver.pickOption(ISSUE, 'capabilities', 'list_stores（只读）');
  await page(`return T.click("button", "签发", ${ISSUE});`);
  await waitPage('return T.toasts();', (t) => t.includes('参数无效: token 名称不能为空'));
  assert.equal(await page(`return !!${ISSUE};`), true, 'the dialog stays open');
  await page(`return T.click("button", "取消", ${ISSUE});`);
  await waitPage(`return !${ISSUE};`, (v) => v === true);
});

test('revoking mutes the token, drops its revoke link and its count', async () => {
  const before = Number(await activeCount());
  await page(`return T.click("button", "吊销", ${tokenRow('Claude Code #e2e')});`);
  await waitPage('return T.click(".ant-popconfirm-buttons button", "吊销");', (ok) => ok === true);
  await waitPage('return T.toasts();', (t) => t.includes('已吊销'));
  const state = await waitPage(
    `const row = ${tokenRow('Claude Code #e2e')}; return { text: row.textContent, link: !!T.byText("button", "吊销", row) };`,
    (s) => s.text.includes('已吊销'),
  );
  assert.equal(state.link, false);
  await waitPage('return document.querySelector("[data-testid=mcp-active-count]").textContent;', (t) => Number(t) === before - 1);
  const again = await driver.invoke('revoke_mcp_token', { id: issuedIds[0] });
  assert.match(again.err.message, /不存在或已吊销/);
});

// The second Enter of a seller who presses it twice, some time apart, and the way the token's dialog is then put away.
const SECOND_ENTER = [
  ['Enter again 300 ms later', [KEY.enter, 300, KEY.enter], '我已保存', () => driver.click(`T.byText("button", "我已保存", ${ISSUED})`)],
  ['Enter again 150 ms later', [KEY.enter, 150, KEY.enter], 'Escape', () => driver.press(KEY.escape)],
  ['Enter twice at once', [KEY.enter, KEY.enter], '×', () => driver.click(`${ISSUED}?.querySelector("button.ant-modal-close")`)],
];

// What has the focus, as a seller would name it.
const FOCUS = `const f = document.activeElement;
  const focus = !f || f === document.body ? "the page" : f.closest(".ant-modal-close") ? "×" : f.textContent.trim() || f.outerHTML.slice(0, 80);`;

test('a second Enter after issuing leaves the token shown with the focus on 复制, and every way of closing still forgets it', async () => {
  // Every case that went otherwise, with what it saw.
  const wrong = [];
  for (const [how, keys, closer, close] of SECOND_ENTER) {
    const name = `E2E ${how}`;
    // A toast still showing from the step before may be over the 签发 button when the pointer gets there.
    await waitPage('return T.toasts().length === 0 && T.still();', (ok) => ok === true);
    await driver.click(`T.byText("button", "签发", ${tokensCard})`);
    await waitPage(`const m = ${ISSUE}; ${FOCUS} return { open: !!m, focus, inside: !!m?.contains(document.activeElement), still: T.still() };`, (s) => s.open && s.inside && s.still);
    await driver.pickOption(ISSUE, 'capabilities', 'list_stores（只读）');
    await driver.press(KEY.escape);
    await waitPage(`return !!${ISSUE} && T.still() && ![...document.querySelectorAll(".ant-select-dropdown")].some((d) => T.visible(d));`, (ok) => ok === true);
    await driver.type(`${ISSUE}.querySelector('#name')`, name);
    await driver.press(...keys);

    // The issue dialog leaves as the token's opens: once that has settled, the keys have done what they do.
    const seen = await waitPage(
      `if (${ISSUE} || !T.still()) return null; const m = ${ISSUED}; ${FOCUS}
       return { open: !!m, token: m?.querySelector("[data-testid=mcp-token-text]")?.textContent ?? null, focus };`,
      (s) => s !== null,
    );
    const listed = (await driver.invoke('list_mcp_tokens')).ok.find((t) => t.name === name);
    if (listed) issuedIds.push(listed.id);
    if (!seen.open || !/^[0-9a-f]{64}$/.test(seen.token) || seen.focus !== '复制') {
      wrong.push({ how, seen });
      if (seen.open) await page(`return T.click("button", "我已保存", ${ISSUED});`);
      await waitPage(`return !${ISSUED} && T.still();`, (ok) => ok === true);
      continue;
    }

    // Enter on 复制 copies (either toast) and leaves the dialog as it was.
    await waitPage('return T.toasts().length === 0;', (ok) => ok === true);
    await driver.press(KEY.enter);
    await waitPage('return T.toasts();', (t) => t.some((text) => text === '已复制 token' || text === '复制失败'));
    const after = await page(`const m = ${ISSUED}; ${FOCUS} return { open: !!m, token: m?.querySelector("[data-testid=mcp-token-text]")?.textContent ?? null, focus };`);
    if (!after.open || after.token !== seen.token || after.focus !== '复制') wrong.push({ how: `${how}, then Enter on 复制`, after });

    await close();
    await waitPage(`return !${ISSUED} && T.still();`, (ok) => ok === true);
    if (await page(`return document.body.innerHTML.includes(${JSON.stringify(seen.token)});`)) wrong.push({ how: `${how}, closed by ${closer}`, left: 'the token on the page' });
  }
  assert.deepEqual(wrong, []);
});
