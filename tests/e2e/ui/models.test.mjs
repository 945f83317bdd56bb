// The model configuration tab of the settings page on the real window: provider
// accounts and models against the real commands, connection tests against a
// small OpenAI-compatible server of this test on 127.0.0.1.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, test } from 'node:test';
import { PageDriver } from './page.mjs';

let driver;
let server;
let base;
const seen = [];
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

const GOOD_KEY = 'sk-e2e-good';

// Answers the model list and chat completions for the good key, 401 otherwise.
function startServer() {
  return new Promise((resolve) => {
    server = createServer((req, res) => {
      let body = '';
      req.on('data', (chunk) => (body += chunk));
      req.on('end', () => {
        seen.push({ method: req.method, url: req.url, auth: req.headers.authorization, body });
        res.setHeader('content-type', 'application/json');
        if (req.headers.authorization !== `Bearer ${GOOD_KEY}`) {
          res.statusCode = 401;
          res.end(JSON.stringify({ error: { message: 'invalid api key' } }));
        } else if (req.method === 'GET' && req.url === '/v1/models') {
          res.end(JSON.stringify({ object: 'list', data: [{ id: 'local-chat', object: 'model' }] }));
        } else if (req.method === 'POST' && req.url === '/v1/chat/completions') {
          res.end(JSON.stringify({ id: 'c1', object: 'chat.completion', choices: [{ index: 0, message: { role: 'assistant', content: '  pong \n' } }] }));
        } else {
          res.statusCode = 404;
          res.end('{}');
        }
      });
    });
    server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${server.address().port}/v1`));
  });
}

async function clearAccounts() {
  const accounts = await driver.invoke('list_provider_accounts', {});
  for (const account of accounts.ok ?? []) await driver.invoke('delete_provider_account', { id: account.id });
}

const card = (name) =>
  `[...document.querySelectorAll('[data-testid=provider-card]')].find((c) => c.querySelector('.ant-card-head-title')?.textContent.includes(${JSON.stringify(name)}))`;
const line = (name, model) =>
  `[...${card(name)}.querySelectorAll('[data-testid=model-line]')].find((l) => l.querySelector('code')?.textContent === ${JSON.stringify(model)})`;

async function waitToast(text) {
  try {
    await waitPage(`return T.toasts().some((t) => t.includes(${JSON.stringify(text)}));`, (v) => v === true, 30000);
  } catch (error) {
    const toasts = await page('return T.toasts();').catch(() => []);
    throw new Error(`no toast "${text}" among ${JSON.stringify(toasts)}: ${error.message}`);
  }
}

// Clicks the danger button of the open confirmation.
async function confirm(title, button) {
  await waitPage(
    `const c = [...document.querySelectorAll('.ant-modal-confirm')].find((m) => T.visible(m) && m.textContent.includes(${JSON.stringify(title)}));
     return !!c && T.click('button', ${JSON.stringify(button)}, c);`,
    (ok) => ok === true,
  );
}

async function openModelTab() {
  await driver.navigate('#/settings');
  await waitPage('return T.click(".ant-menu-item", "模型配置");', (ok) => ok === true, 30000);
  await waitPage('return T.visible(document.querySelector("[data-testid=model-config]"));', (v) => v === true);
}

async function addModel(account, model) {
  await page(`return T.click('button', '模型', ${card(account)});`);
  const dialog = 'T.modal("添加模型")';
  await waitPage(`return !!${dialog};`, (v) => v === true);
  await driver.type(`${dialog}.querySelector('#model-id')`, model);
  await page(`return T.click('button', '保存', ${dialog});`);
  await waitPage(`return !!${line(account, model)};`, (v) => v === true);
}

before(async () => {
  base = await startServer();
  driver = await PageDriver.start();
  await driver.invoke('set_config', { key: 'onboarding_seen', value: '1' });
  await clearAccounts();
  await driver.reload();
  await openModelTab();
});

after(async () => {
  if (driver) {
    await clearAccounts().catch(() => {});
    await driver.end().catch(() => {});
  }
  server?.close();
});

test('without accounts the tab shows its empty state', async () => {
  await waitPage('return document.querySelector("[data-testid=model-config]").textContent;', (t) =>
    t.includes('还没有配置服务商，点右上「添加服务商」开始'),
  );
});

test('the editor tests the typed settings and adds a custom account; the key is never shown again', async () => {
  await page('return T.click("button", "添加服务商");');
  const editor = 'T.modal("添加服务商")';
  await waitPage(`return !!${editor};`, (v) => v === true);
  assert.equal(await page(`return ${editor}.querySelector('#model-account-name').value;`), 'Anthropic Claude');

  // The preset list is long and virtual: search it first.
  await driver.type(`${editor}.querySelector('#model-preset')`, '自定义');
  await waitPage(
    `const o = [...document.querySelectorAll('.ant-select-item-option')].find((x) => T.visible(x) && x.textContent.startsWith('自定义端点'));
     if (!o) return false; o.click(); return true;`,
    (ok) => ok === true,
  );
  await waitPage(`return ${editor}.querySelector('#model-account-name').value;`, (v) => v === '自定义端点（OpenAI 兼容）');
  await driver.type(`${editor}.querySelector('#model-account-name')`, '  ');
  await driver.type(`${editor}.querySelector('#model-endpoint')`, base);
  await page(`return T.click('button', '保存', ${editor});`);
  await waitToast('请填写账号名称');

  await page(`return T.click('button', '测试连接', ${editor});`);
  await waitToast('请先填写 API Key 再测试');
  await driver.type(`${editor}.querySelector('#model-account-name')`, '本地测试');
  await driver.type(`${editor}.querySelector('#model-api-key')`, ` ${GOOD_KEY} `);
  await page(`return T.click('button', '测试连接', ${editor});`);
  await waitToast('连接成功（/models 可访问）');
  assert.deepEqual(seen.at(-1), { method: 'GET', url: '/v1/models', auth: `Bearer ${GOOD_KEY}`, body: '' });

  await page(`return T.click('button', '保存', ${editor});`);
  await waitToast('账号已添加');
  await waitPage(`return ${card('本地测试')}?.textContent;`, (t) => typeof t === 'string' && t.includes('已配 Key') && t.includes(base));
  const accounts = (await driver.invoke('list_provider_accounts', {})).ok;
  assert.equal(accounts.length, 1);
  assert.equal(accounts[0].endpoint, base);
  assert.deepEqual(JSON.parse(accounts[0].extra), { presetKey: 'custom' });

  await page(`return T.click('button[aria-label=编辑账号]', undefined, ${card('本地测试')});`);
  const edit = 'T.modal("编辑服务商")';
  await waitPage(`return !!${edit};`, (v) => v === true);
  const fields = await page(`const m = ${edit}; return [m.querySelector('#model-account-name').value, m.querySelector('#model-api-key').value,
    m.querySelector('#model-api-key').placeholder, m.textContent.includes('自定义端点（OpenAI 兼容）')];`);
  assert.deepEqual(fields, ['本地测试', '', '留空 = 保留原 Key', true]);
  await page(`return T.click('button', '取消', ${edit});`);
  await waitPage(`return !${edit};`, (v) => v === true);
});

test('models: add two, move the default between them, test and disable one', async () => {
  await addModel('本地测试', 'local-chat');
  await waitToast('模型已添加');
  await addModel('本地测试', 'local-chat-2');

  await page(`return T.click('button[aria-label=设为默认]', undefined, ${line('本地测试', 'local-chat')});`);
  await waitToast('已设为「对话 Chat」默认模型');
  await waitPage(`return ${line('本地测试', 'local-chat')}.textContent.includes('默认');`, (v) => v === true);
  assert.equal(await page(`return ${line('本地测试', 'local-chat')}.querySelector('button[aria-label=设为默认]').disabled;`), true);

  await page(`return T.click('button[aria-label=设为默认]', undefined, ${line('本地测试', 'local-chat-2')});`);
  await waitPage(
    `return [${line('本地测试', 'local-chat')}.textContent.includes('默认'), ${line('本地测试', 'local-chat-2')}.textContent.includes('默认')];`,
    (v) => v[0] === false && v[1] === true,
  );

  await page(`return T.click('button[aria-label=测试连通性]', undefined, ${line('本地测试', 'local-chat')});`);
  await waitToast('连接成功：pong');
  const chat = seen.at(-1);
  assert.equal(chat.url, '/v1/chat/completions');
  assert.equal(JSON.parse(chat.body).model, 'local-chat');

  await page(`return T.click('[aria-label=启用]', undefined, ${line('本地测试', 'local-chat')});`);
  await waitPage(`return ${line('本地测试', 'local-chat')}.querySelector('[aria-label=启用]').getAttribute('aria-checked');`, (v) => v === 'false');
  const models = (await driver.invoke('list_ai_models', {})).ok;
  assert.equal(models.find((m) => m.model === 'local-chat').enabled, false);

  await new Promise((resolve) => setTimeout(resolve, 500)); // let the switch settle
  await driver.screenshot('settings-models');
});

// Real input: the pointer and the keyboard as a person moves them.
async function act(actions) {
  const response = await fetch(`${process.env.ORVANTA_E2E_DRIVER}/session/${driver.session.id}/actions`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ actions }),
  });
  assert.ok(response.ok, await response.text());
}
const pointer = (...actions) => act([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }]);
const centre = (expr) => page(`const r = ${expr}.getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`);

test('the paste-import dialog opens in its text box and closes on Escape, its button\'s tip notwithstanding', async () => {
  const dialog = 'T.modal("粘贴导入 AI 配置")';
  // Hovered long enough for its tip to show, then clicked.
  const [x, y] = await centre('T.byText("button", "粘贴导入")');
  await pointer(
    { type: 'pointerMove', x, y, origin: 'viewport' },
    { type: 'pause', duration: 600 },
    { type: 'pointerDown', button: 0 },
    { type: 'pointerUp', button: 0 },
  );
  await waitPage(`return !!${dialog};`, (v) => v === true);
  await waitPage('return document.activeElement?.id;', (id) => id === 'model-profile-text');
  await escapeAfterClicking(dialog, '#model-profile-text');

  // The same with an account's edit button and its tip.
  const [ex, ey] = await centre('document.querySelector("[data-testid=provider-card] button[aria-label=编辑账号]")');
  await pointer(
    { type: 'pointerMove', x: ex, y: ey, origin: 'viewport' },
    { type: 'pause', duration: 600 },
    { type: 'pointerDown', button: 0 },
    { type: 'pointerUp', button: 0 },
  );
  await waitPage('return !!T.modal("编辑服务商");', (v) => v === true);
  await escapeAfterClicking('T.modal("编辑服务商")', '#model-account-name');
});

// Clicks into a field of the open dialog, then presses Escape as the keyboard sends it: the dialog closes.
async function escapeAfterClicking(dialog, field) {
  const [tx, ty] = await centre(`${dialog}.querySelector(${JSON.stringify(field)})`);
  await pointer({ type: 'pointerMove', x: tx, y: ty, origin: 'viewport' }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 });
  await act([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: '\uE00C' }, { type: 'keyUp', value: '\uE00C' }] }]);
  await waitPage(`return !!${dialog};`, (v) => v === false);
}

test('a pasted ai.profile is recognised and imported; its refused key fails the model test', async () => {
  await page('return T.click("button", "粘贴导入");');
  const dialog = 'T.modal("粘贴导入 AI 配置")';
  await waitPage(`return !!${dialog};`, (v) => v === true);
  const okDisabled = `T.byText('button', '导入', ${dialog}).disabled`;
  assert.equal(await page(`return ${okDisabled};`), true);

  await driver.type(`${dialog}.querySelector('#model-profile-text')`, '{"kind":"ai.profile","v":"1"}');
  await waitPage(`return ${dialog}.textContent;`, (t) => t.includes('不支持的协议版本 v1（本应用支持 v1）'));
  assert.equal(await page(`return ${okDisabled};`), true);

  const profile = { kind: 'ai.profile', v: 1, data: { name: '导入账号', provider: 'openai', model: 'bad-model', apiKey: 'sk-e2e-bad', baseUrl: base } };
  await driver.type(`${dialog}.querySelector('#model-profile-text')`, JSON.stringify(profile));
  await waitPage(`return ${dialog}.textContent;`, (t) => t.includes('已识别：导入账号') && t.includes('（将建为 chat 模型）'));
  await page(`return T.click('button', '导入', ${dialog});`);
  await waitToast('已导入「导入账号」');
  await waitPage(`return !!${line('导入账号', 'bad-model')};`, (v) => v === true);

  await page(`return T.click('button[aria-label=测试连通性]', undefined, ${line('导入账号', 'bad-model')});`);
  await waitToast('模型返回 401：');
  assert.equal(seen.at(-1).auth, 'Bearer sk-e2e-bad');
});

test('deleting a model and an account', async () => {
  await page(`return T.click('button[aria-label=删除模型]', undefined, ${line('本地测试', 'local-chat-2')});`);
  await confirm('删除模型「local-chat-2」？', '删除');
  await waitPage(`return !${line('本地测试', 'local-chat-2')};`, (v) => v === true);

  await page(`return T.click('button[aria-label=删除账号]', undefined, ${card('导入账号')});`);
  await confirm('删除服务商「导入账号」？', '删除');
  await waitToast('已删除');
  await waitPage(`return !${card('导入账号')};`, (v) => v === true);
  const accounts = (await driver.invoke('list_provider_accounts', {})).ok;
  assert.deepEqual(accounts.map((a) => a.name), ['本地测试']);
});
