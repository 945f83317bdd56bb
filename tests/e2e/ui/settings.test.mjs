// The settings and about pages and the header's version pill on the real
// window against the real database.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PageDriver } from './page.mjs';

let driver;
let seededHere = false;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

const openTab = async (label) => {
  await waitPage(`return T.click("[data-testid=settings-menu] .ant-menu-item", ${JSON.stringify(label)});`, (ok) => ok === true);
};

// Clicks the primary or danger button of the open confirmation titled `title`.
const confirm = async (title, button) => {
  await waitPage(
    `const m = [...document.querySelectorAll('.ant-modal-confirm')].find((c) => T.visible(c) && c.textContent.includes(${JSON.stringify(title)}));
     return !!m && T.click('.ant-modal-confirm-btns button', ${JSON.stringify(button)}, m);`,
    (ok) => ok === true,
  );
};

before(async () => {
  driver = await PageDriver.start();
  await driver.invoke('set_config', { key: 'onboarding_seen', value: '1' });
  // Demo data for the screenshots; cleared again only when this file seeded it.
  seededHere = (await driver.invoke('is_demo_seeded')).ok !== true;
  await driver.invoke('seed_demo_data');
  await driver.reload();
});

after(async () => {
  if (driver) {
    await driver.invoke('set_current_role', { role: 'boss' }).catch(() => {});
    if (seededHere) await driver.invoke('clear_demo_data').catch(() => {});
    await driver.end().catch(() => {});
  }
});

test('the settings page opens on the general tab', async () => {
  await driver.navigate('#/settings');
  await waitPage('return !!document.querySelector("[data-testid=settings-general]");', (v) => v === true);
  const text = await page('return document.querySelector("main").textContent;');
  for (const label of ['设置', '通用', '外观', '模型配置', '数据与同步', '关于', '界面语言', '关闭窗口行为', '当前角色']) {
    assert.ok(text.includes(label), label);
  }
  await driver.screenshot('settings');
});

test('data tab: backup now, the list shows it, integrity check, delete', async () => {
  await openTab('数据与同步');
  await waitPage('return !!document.querySelector("[data-testid=backup-list]");', (v) => v === true);
  assert.equal(await page('return T.click("button", "立即备份");'), true);
  const toasts = await waitPage('return T.toasts();', (t) => Array.isArray(t) && t.some((x) => x.startsWith('已生成加密备份：')));
  const path = toasts.find((x) => x.startsWith('已生成加密备份：')).slice('已生成加密备份：'.length);
  const name = path.split('/').pop();
  assert.match(name, /^orvanta_\d{8}_\d{6}\.ovbak$/);
  await waitPage(
    `return [...document.querySelectorAll('[data-testid=backup-item]')].some((i) => i.textContent.includes(${JSON.stringify(name)}));`,
    (v) => v === true,
  );

  assert.equal(await page('return T.click("button", "完整性检测");'), true);
  await waitPage('return T.toasts();', (t) => t.includes('数据库完整性正常'));
  await driver.screenshot('settings-data');

  await page(`const item = [...document.querySelectorAll('[data-testid=backup-item]')].find((i) => i.textContent.includes(${JSON.stringify(name)}));
    return T.click('button', '删除', item);`);
  await confirm('删除该备份？', '删除');
  await waitPage('return T.toasts();', (t) => t.includes('备份已删除'));
  await waitPage(
    `return [...document.querySelectorAll('[data-testid=backup-item]')].some((i) => i.textContent.includes(${JSON.stringify(name)}));`,
    (v) => v === false,
  );
  const listed = (await driver.invoke('list_backups')).ok;
  assert.ok(!listed.some((b) => b.name === name));
});

test('a restore of an unreadable backup shows the command message', async () => {
  // The list offers only real files; restore one that vanishes between listing and restoring.
  await driver.invoke('backup_database', { name: 'e2e_vanishing' });
  await openTab('通用');
  await openTab('数据与同步');
  await waitPage(
    `return [...document.querySelectorAll('[data-testid=backup-item]')].some((i) => i.textContent.includes('e2e_vanishing.ovbak'));`,
    (v) => v === true,
  );
  await driver.invoke('delete_backup', { name: 'e2e_vanishing.ovbak' });
  await page(`const item = [...document.querySelectorAll('[data-testid=backup-item]')].find((i) => i.textContent.includes('e2e_vanishing.ovbak'));
    return T.click('button', '恢复', item);`);
  await confirm('从备份恢复？', '恢复并提示重启');
  await waitPage('return T.toasts();', (t) => t.some((x) => x.startsWith('读取备份失败: ')));
});

test('choosing a role stores it and the header follows', async () => {
  await openTab('通用');
  await driver.pickOption('document.querySelector("[data-testid=settings-general]")', 'role', '只读访客');
  await waitPage('return document.querySelector("[data-testid=current-role]").dataset.role;', (r) => r === 'viewer');
  assert.deepEqual(await driver.invoke('get_current_role'), { ok: 'viewer' });
  await driver.pickOption('document.querySelector("[data-testid=settings-general]")', 'role', '老板');
  await waitPage('return document.querySelector("[data-testid=current-role]").dataset.role;', (r) => r === 'boss');
  assert.deepEqual(await driver.invoke('get_current_role'), { ok: 'boss' });
});

test('the about page shows the system information', async () => {
  const info = (await driver.invoke('get_system_info')).ok;
  await driver.navigate('#/about');
  const text = await waitPage(
    'const card = document.querySelector("[data-testid=system-info]"); return card && !card.querySelector(".ant-spin") ? card.textContent : null;',
    (t) => typeof t === 'string',
  );
  for (const part of ['操作系统', 'CPU 架构', '应用版本', '数据目录', info.os, info.arch, `v${info.appVersion}`, info.dataDir]) {
    assert.ok(text.includes(part), part);
  }
  // Let the window repaint after the route change before taking its picture.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  await driver.screenshot('about');
});

test('with no reachable feed the version pill stays plain and a click toasts "检查更新失败"', async () => {
  const version = (await driver.invoke('get_system_info')).ok.appVersion;
  // Let the automatic first check run and fail.
  await new Promise((resolve) => setTimeout(resolve, 6000));
  const pill = 'document.querySelector("[data-testid=version-pill]")';
  await waitPage(`const p = ${pill}; return p ? [p.dataset.checking, p.textContent] : null;`, (v) => Array.isArray(v) && v[0] === 'false', 90000);
  assert.equal(await page(`return ${pill}.textContent;`), `v${version}`);
  await page(`${pill}.click(); return true;`);
  await waitPage('return T.toasts();', (t) => Array.isArray(t) && t.includes('检查更新失败'), 90000);
  await waitPage(`const p = ${pill}; return p ? [p.dataset.checking, p.textContent] : null;`, (v) => Array.isArray(v) && v[0] === 'false' && v[1] === `v${version}`, 90000);
});
