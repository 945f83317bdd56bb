// The page's web process ends while the seller has typed into a dialog: the
// program loads the page anew, and the new page says what happened in a
// notice that stays. WebDriver's session does not outlive the page's process,
// so the notice is read from the window's accessible tree, as a screen
// reader would read it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import { lockHolder, pageProcesses, until } from './program.mjs';
import { PageDriver } from './ui/page.mjs';

const TITLE = '页面已重新加载';
const DESCRIPTION = '显示页面的进程意外结束，页面已重新加载：尚未保存的输入已丢失。最后一次操作可能已经完成，请先核对结果，再决定是否重做。';
const TYPED = '尚未保存的服务商';

// Every accessible node of process `pid` as [role, name, text] (the page's
// nodes too: WebKit puts them below the window of the process that shows it).
const NODES = `
import json, sys, gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi
def nodes(node, depth=0):
    text = node.get_text_iface()
    found = [[node.get_role_name(), node.get_name() or '',
              Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text)) if text else '']]
    if depth < 200:
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child: found += nodes(child, depth + 1)
    return found
desktop = Atspi.get_desktop(0)
apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
print(json.dumps([n for app in apps if app and app.get_process_id() == int(sys.argv[1]) for n in nodes(app)]))
`;

function nodesOf(pid) {
  try {
    return JSON.parse(execFileSync('/usr/bin/python3', ['-c', NODES, String(pid)], { timeout: 60000, stdio: ['ignore', 'pipe', 'ignore'] }));
  } catch {
    return []; // not on the accessibility bus yet, or the tree changed under the walk
  }
}

const says = (node, words) => node[1].includes(words) || node[2].includes(words);

test('a page loaded anew after its process ended says so once, and what was typed is gone', { timeout: 300000 }, async () => {
  const driver = await PageDriver.start();
  const pid = lockHolder();
  try {
    assert.ok(pid, 'nobody holds the data directory');
    await driver.invoke('set_config', { key: 'onboarding_seen', value: '1' });
    await driver.reload();
    await driver.navigate('#/settings');
    await driver.waitPage('return T.click(".ant-menu-item", "模型配置");', (ok) => ok === true, 30000);
    await driver.waitPage('return T.click("button", "添加服务商");', (ok) => ok === true, 30000);
    const editor = 'T.modal("添加服务商")';
    await driver.waitPage(`return !!${editor};`, (shown) => shown === true);
    await driver.type(`${editor}.querySelector('#model-account-name')`, TYPED);
    // A load by hand, as every earlier one here, has nothing to say.
    assert.equal(
      await driver.page('return T.toasts().length + document.querySelectorAll(".ant-notification-notice").length;'),
      0,
    );

    // The reading below sees the dialog and what was typed while they are there.
    const dialogOpen = (nodes) => nodes.some((node) => node[0] === 'dialog' && node[1].includes('添加服务商'));
    await until('the dialog in the accessible tree', () => {
      const nodes = nodesOf(pid);
      return dialogOpen(nodes) && nodes.some((node) => says(node, TYPED));
    }, 120000);

    const [web] = pageProcesses(pid);
    assert.ok(web, 'the program runs no page process');
    process.kill(web, 'SIGKILL');
    await until('a new page process', () => pageProcesses(pid).some((child) => child !== web), 60000);

    const nodes = await until(
      'the notice in the window',
      () => {
        const found = nodesOf(pid);
        return found.some((node) => says(node, DESCRIPTION)) && found;
      },
      120000,
    );
    assert.ok(nodes.some((node) => node[1] === TITLE || node[2] === TITLE), 'the notice has no title');
    assert.ok(!nodes.some((node) => says(node, TYPED)), 'the typed name is still shown');
    assert.ok(!dialogOpen(nodes), 'the dialog is still open');
  } finally {
    await driver.end().catch(() => {});
    if (pid) {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        // already gone
      }
      await until('the program to end', () => lockHolder() === null, 60000);
    }
  }
});
