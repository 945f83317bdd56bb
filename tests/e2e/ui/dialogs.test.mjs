// The form dialogs that write, typed into with real keys as fast as a seller
// types: Enter pressed twice saves once, Enter just after Escape saves
// nothing, and a dialog cancelled and opened again shows nothing of what was
// typed (a secret above all), only what a fresh opening shows.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { KEY, PageDriver } from './page.mjs';

let driver;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);
const list = async (cmd, args = {}) => {
  const answer = await driver.invoke(cmd, args);
  assert.ok('ok' in answer, `${cmd}: ${JSON.stringify(answer.err)}`);
  return answer.ok;
};
const countOf = (rows, key, value) => rows.filter((row) => row[key] === value).length;

const EDITED_ACCOUNT = 'E2E 对话框账号';
let firstStore;
let firstStoreId;

const providerCard = `[...document.querySelectorAll("[data-testid=provider-card]")].find((c) => c.querySelector(".ant-card-head-title")?.textContent.includes(${JSON.stringify(EDITED_ACCOUNT)}))`;
const modelConfig = 'document.querySelector("[data-testid=model-config]")';
const tokensCard = '[...document.querySelectorAll(".ant-card")].find((c) => c.querySelector("[data-testid=mcp-tokens]"))';
const storeRow = () => `[...document.querySelectorAll("[data-testid=store-table] tbody tr")].find((r) => r.textContent.includes(${JSON.stringify(firstStore)}))`;

async function modelTab() {
  await driver.navigate('#/settings');
  await waitPage('return T.click(".ant-menu-item", "模型配置");', (ok) => ok === true, 30000);
  await waitPage(`return !!${providerCard};`, (v) => v === true);
}
const route = (hash, ready) => async () => {
  await driver.navigate(hash);
  await waitPage(`return !!(${ready});`, (v) => v === true, 30000);
};
async function customerTab(tab) {
  await route('#/customer', 'document.querySelector("[data-testid=review-table]")')();
  await waitPage(`return T.click(".ant-tabs-tab-btn", ${JSON.stringify(tab)});`, (ok) => ok === true);
}

// Each dialog: where it is, what opens it, what a seller types into it (the
// last field typed is a one-line field, where Enter submits, unless `okKey`:
// then the keys go to its focused OK button), how many records carry the
// value `n` made, and the success toast of a save, where it shows one.
const DIALOGS = [
  {
    title: '添加服务商',
    at: modelTab,
    opener: `T.byText("button", "添加服务商", ${modelConfig})`,
    async fill(dialog, n) {
      await driver.type(`${dialog}.querySelector("#model-account-name")`, `E2E 新服务商 ${n}`);
      await driver.type(`${dialog}.querySelector("#model-api-key")`, `sk-e2e-secret-${n}`);
    },
    saved: async (n) => countOf(await list('list_provider_accounts'), 'name', `E2E 新服务商 ${n}`),
    toast: '账号已添加',
  },
  {
    title: '编辑服务商',
    at: modelTab,
    opener: `${providerCard}?.querySelector("button[aria-label=编辑账号]")`,
    async fill(dialog, n) {
      await driver.type(`${dialog}.querySelector("#model-account-name")`, `${EDITED_ACCOUNT} ${n}`);
      await driver.type(`${dialog}.querySelector("#model-api-key")`, `sk-e2e-new-secret-${n}`);
    },
    saved: async (n) => countOf(await list('list_provider_accounts'), 'name', `${EDITED_ACCOUNT} ${n}`),
    toast: '账号已更新',
  },
  {
    title: '添加模型',
    at: modelTab,
    opener: `T.byText("button", "模型", ${providerCard})`,
    async fill(dialog, n) {
      await driver.type(`${dialog}.querySelector("#model-id")`, `e2e-model-${n}`);
      await driver.type(`${dialog}.querySelector("#model-display-name")`, `E2E 模型 ${n}`);
    },
    saved: async (n) => countOf(await list('list_ai_models'), 'model', `e2e-model-${n}`),
    toast: '模型已添加',
  },
  {
    title: '粘贴导入 AI 配置',
    at: modelTab,
    opener: `T.byText("button", "粘贴导入", ${modelConfig})`,
    async fill(dialog, n) {
      const profile = { kind: 'ai.profile', v: 1, data: { name: `E2E 导入 ${n}`, provider: 'openai', apiKey: `sk-e2e-import-${n}`, model: 'gpt-e2e' } };
      await driver.type(`${dialog}.querySelector("#model-profile-text")`, JSON.stringify(profile));
    },
    // Its only field is a text area, where Enter is a new line.
    okKey: '导入',
    saved: async (n) => countOf(await list('list_provider_accounts'), 'name', `E2E 导入 ${n}`),
    toast: '已导入',
  },
  {
    title: '添加店铺授权',
    at: route('#/stores', 'T.byText("button", "添加店铺授权")'),
    opener: 'T.byText("button", "添加店铺授权")',
    async fill(dialog, n) {
      await driver.pickOption(dialog, 'marketplaceId', 'US · ');
      await driver.type(`${dialog}.querySelector("#lwaClientId")`, `amzn1.application-oa2-client.e2e${n}`);
      await driver.type(`${dialog}.querySelector("#lwaClientSecret")`, `e2e-client-secret-${n}`);
      await driver.type(`${dialog}.querySelector("#refreshToken")`, `Atzr|e2e-refresh-token-${n}`);
      await driver.type(`${dialog}.querySelector("#displayName")`, `E2E 授权店铺 ${n}`);
    },
    saved: async (n) => countOf(await list('list_stores'), 'displayName', `E2E 授权店铺 ${n}`),
    toast: '已添加授权店铺',
  },
  {
    title: '编辑店铺',
    // The store is known once the program has started.
    at: () => route('#/stores', storeRow())(),
    get opener() {
      return `T.byText("button", "编辑", ${storeRow()})`;
    },
    async fill(dialog, n) {
      await driver.type(`${dialog}.querySelector("#displayName")`, `${firstStore} ${n}`);
    },
    saved: async (n) => countOf(await list('list_stores'), 'displayName', `${firstStore} ${n}`),
    toast: '已保存店铺',
  },
  {
    title: '新建分组',
    at: route('#/stores', 'T.byText("button", "新建分组")'),
    opener: 'T.byText("button", "新建分组")',
    async fill(dialog, n) {
      await driver.type(`${dialog}.querySelector("#name")`, `E2E 分组 ${n}`);
    },
    saved: async (n) => countOf(await list('list_store_groups'), 'name', `E2E 分组 ${n}`),
    toast: '已新建分组',
  },
  {
    title: '签发 Scoped Token',
    at: route('#/mcp', tokensCard),
    opener: `T.byText("button", "签发", ${tokensCard})`,
    async fill(dialog, n) {
      await driver.pickOption(dialog, 'capabilities', 'list_stores（只读）');
      // The list stays open after a choice, and takes the next Escape: it
      // is closed as a seller closes it before going on.
      await driver.press(KEY.escape);
      await waitPage(
        `return !!${dialog} && T.still() && ![...document.querySelectorAll(".ant-select-dropdown")].some((d) => T.visible(d));`,
        (ok) => ok === true,
      );
      await driver.type(`${dialog}.querySelector("#name")`, `E2E 签发 ${n}`);
    },
    saved: async (n) => countOf(await list('list_mcp_tokens'), 'name', `E2E 签发 ${n}`),
  },
  {
    title: '录入差评',
    at: () => customerTab('差评告警'),
    opener: 'T.byText("button", "录入差评")',
    async fill(dialog, n) {
      await driver.type(`${dialog}.querySelector("input[placeholder=ASIN]")`, 'B0E2E00045');
      await driver.type(`${dialog}.querySelector("textarea")`, `差评正文 ${n}`);
      await driver.type(`${dialog}.querySelector("input[placeholder=标题]")`, `E2E 差评 ${n}`);
    },
    saved: async (n) => countOf(await list('list_reviews', { storeId: firstStoreId }), 'title', `E2E 差评 ${n}`),
    toast: '已录入（评价人已脱敏）',
  },
  {
    title: '录入买家消息',
    at: () => customerTab('买家消息'),
    opener: 'T.byText("button", "录入消息")',
    async fill(dialog, n) {
      await driver.type(`${dialog}.querySelector("textarea")`, `消息正文 ${n}`);
      await driver.type(`${dialog}.querySelector("input[placeholder='订单号（可选）']")`, '111-2222222-3333333');
      await driver.type(`${dialog}.querySelector("input[placeholder=主题]")`, `E2E 消息 ${n}`);
    },
    saved: async (n) => countOf(await list('list_buyer_messages', { storeId: firstStoreId }), 'subject', `E2E 消息 ${n}`),
    toast: '已录入（买家信息已脱敏）',
  },
];

// What the dialog's fields show: every field's value and every select's choice.
const shownIn = (dialog) => `const m = ${dialog};
  return m && [...m.querySelectorAll("input, textarea, .ant-select-selection-item")].filter((f) => T.visible(f))
    .map((f) => (f.matches("input, textarea") ? f.value : f.textContent));`;

const toastsShown = (text) => `return T.shownToasts.filter((t) => t.includes(${JSON.stringify(text)})).length;`;

// No dialog open and nothing moving, no toast left over from an earlier case.
async function quiet() {
  for (let i = 0; i < 5 && (await page('return [...document.querySelectorAll(".ant-modal")].some((m) => T.visible(m));')); i += 1) {
    // The issued token's dialog is left as a seller leaves it.
    if (!(await page('return T.click("button", "我已保存");'))) await driver.press(KEY.escape);
    await waitPage('return T.still();', (v) => v === true).catch(() => {});
  }
  await waitPage('return T.toasts().length === 0 && T.still() && ![...document.querySelectorAll(".ant-modal")].some((m) => T.visible(m));', (v) => v === true, 30000);
}

// Opens the dialog from its opener with the pointer; waits until it is still with the focus inside.
async function open(row) {
  await driver.click(row.opener);
  const dialog = `T.modal(${JSON.stringify(row.title)})`;
  await waitPage(`const m = ${dialog}; return !!m && m.contains(document.activeElement) && T.still();`, (ok) => ok === true);
  return dialog;
}

// Puts the focus where the keys go: the OK button for a dialog that submits
// from there; else it waits until the focus is in the field typed last (a
// seller's keys go where the focus is, and the dialog must have left it there).
async function aim(row, dialog) {
  if (!row.okKey) {
    await waitPage(`return document.activeElement === ${driver.typedInto} || T.describe(document.activeElement);`, (ok) => ok === true);
    return;
  }
  await waitPage(
    `const b = T.byText("button", ${JSON.stringify(row.okKey)}, ${dialog}); if (!b || b.disabled) return false; b.focus(); return document.activeElement === b;`,
    (ok) => ok === true,
  );
}

// Once the dialog has left and the page is still, every save the keys started
// has been sent. While it is there, what it shows is the last value a time-out reports.
async function afterKeys(dialog) {
  await waitPage(
    `const m = ${dialog}; if (!m && T.still()) return true;
     return m && { focus: T.describe(document.activeElement), errors: T.errors(m), busy: !!m.querySelector(".ant-btn-loading"), toasts: T.toasts() };`,
    (ok) => ok === true,
    30000,
  );
}

const KEYS = [
  ['Enter twice at once', [KEY.enter, KEY.enter], 1],
  ['Enter twice 300 ms apart', [KEY.enter, 300, KEY.enter], 1],
  ['Escape, then Enter 60 ms later', [KEY.escape, 60, KEY.enter], 0],
];

before(async () => {
  driver = await PageDriver.startSeeded();
  await driver.resize(1280, 860);
  const stores = await list('list_stores');
  firstStore = stores[0].displayName;
  firstStoreId = stores[0].id;
  await list('save_provider_account', { input: { name: EDITED_ACCOUNT, protocol: 'openai', apiKey: 'sk-e2e-old' } });
});

after(async () => {
  if (!driver) return;
  for (const account of (await driver.invoke('list_provider_accounts', {})).ok ?? [])
    if (account.name.startsWith('E2E')) await driver.invoke('delete_provider_account', { id: account.id });
  for (const store of (await driver.invoke('list_stores', {})).ok ?? [])
    if (store.displayName.startsWith('E2E')) await driver.invoke('delete_store', { id: store.id });
  for (const group of (await driver.invoke('list_store_groups', {})).ok ?? [])
    if (group.name.startsWith('E2E')) await driver.invoke('delete_store_group', { id: group.id });
  for (const token of (await driver.invoke('list_mcp_tokens', {})).ok ?? [])
    if (token.name.startsWith('E2E')) await driver.invoke('revoke_mcp_token', { id: token.id });
  await driver.endSeeded();
});

let made = 0;
for (const row of DIALOGS) {
  test(`"${row.title}": Enter twice saves once, Enter after Escape saves nothing, and 取消 forgets what was typed`, async () => {
    // Every case that went otherwise, with what it saw.
    const wrong = [];
    await quiet();
    await row.at();
    for (const [how, keys, expected] of KEYS) {
      const n = `${(made += 1)}`;
      await quiet();
      const dialog = await open(row);
      await row.fill(dialog, n);
      await aim(row, dialog);
      await page('return T.forgetToasts();');
      await driver.press(...keys);
      await afterKeys(dialog);
      // Commands answer in the order they came, so a save the keys sent has
      // answered, and shown its toast, before this count does.
      const saved = await row.saved(n);
      // A second save of an edit changes no count; its toast shows it.
      const toasts = row.toast ? await waitPage(`if (!T.still()) return null; ${toastsShown(row.toast)}`, (v) => v !== null) : expected;
      if (saved !== expected || toasts !== expected) wrong.push({ how, saved, toasts });
    }

    await quiet();
    let dialog = await open(row);
    const fresh = await page(shownIn(dialog));
    await row.fill(dialog, `${(made += 1)}`);
    const typed = await page(shownIn(dialog));
    assert.notDeepEqual(typed, fresh, 'typing changed nothing in the dialog');
    await driver.click(`T.byText("button", "取消", ${dialog})`);
    await afterKeys(dialog);
    dialog = await open(row);
    const reopened = await page(shownIn(dialog));
    if (JSON.stringify(reopened) !== JSON.stringify(fresh)) wrong.push({ how: 'reopened after 取消', fresh, reopened });
    await driver.press(KEY.escape);
    await afterKeys(dialog);

    assert.deepEqual(wrong, []);
  });
}
