// The page's web process ends: the program loads the page anew, and when the
// seller had been shown a page, the new one says what happened in a banner
// that stays. WebDriver's session does not outlive the page's process, so the
// window is read, and driven, through its accessible tree, as a screen reader
// would.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { test } from 'node:test';
import { lockHolder, pageProcesses, until } from './program.mjs';
import { PageDriver } from './ui/page.mjs';

const TITLE = '页面已重新加载';
const DESCRIPTION = '显示页面的进程意外结束，页面已重新加载：尚未保存的输入已丢失。最后一次操作可能已经完成，请先核对结果，再决定是否重做。';
const TYPED = '尚未保存的服务商';

const python = (script, args, timeout = 60000) =>
  execFileSync('/usr/bin/python3', ['-c', script, ...args.map(String)], { timeout, stdio: ['ignore', 'pipe', 'ignore'] });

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
    return JSON.parse(python(NODES, [pid]));
  } catch {
    return []; // not on the accessibility bus yet, or the tree changed under the walk
  }
}

const says = (node, words) => node[1].includes(words) || node[2].includes(words);

// Runs the default action (a click) of the first node of process argv[1]
// with the role argv[2] and the name argv[3]; says whether there was one.
const PRESS = `
import sys, gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi
def find(node, depth=0):
    if node.get_role_name() == sys.argv[2] and node.get_name() == sys.argv[3]: return node
    for i in range(node.get_child_count() if depth < 200 else 0):
        child = node.get_child_at_index(i)
        found = child and find(child, depth + 1)
        if found: return found
desktop = Atspi.get_desktop(0)
apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
node = next(filter(None, (find(app) for app in apps if app and app.get_process_id() == int(sys.argv[1]))), None)
print('true' if node and Atspi.Action.do_action(node, 0) else 'false')
`;

const press = (pid, role, name) => python(PRESS, [pid, role, name]).toString().trim() === 'true';

// Which controls of process argv[1]'s window the notice (the nearest alert
// around the text argv[2], or the box argv[3] when given) covers: a control
// whose visible part meets the notice's box is covered unless asking the
// page what lies at the middle of that meeting finds the control. Answers
// {notice: box, controls: [[role, name, box]], covered: [[role, name, box, what lies there]]},
// boxes as [left, top, right, bottom] on the screen.
const COVERAGE = `
import json, sys, gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi
CONTROLS = {'push button', 'toggle button', 'check box', 'radio button', 'entry', 'password text', 'combo box',
            'spin button', 'link', 'menu item', 'check menu item', 'radio menu item', 'page tab', 'slider', 'switch'}
SCREEN = Atspi.CoordType.SCREEN
def box(node):
    if 'Component' not in node.get_interfaces(): return None
    e = node.get_extents(SCREEN)
    return [e.x, e.y, e.x + e.width, e.y + e.height] if e.width > 0 and e.height > 0 else None
def meet(a, b):
    if a is None or b is None: return a or b
    m = [max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3])]
    return m if m[0] < m[2] and m[1] < m[3] else False
def words(node):
    text = node.get_text_iface()
    return (node.get_name() or '') + (Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text)) if text else '')
def key(node):
    return (node.get_role_name(), node.get_name() or '', box(node))
# Every node with its parent's index and the part of it its ancestors leave in view.
nodes = []
def walk(node, parent, view, depth):
    own = box(node)
    seen = meet(own, view) if own else view
    nodes.append((node, parent, own and seen))
    index = len(nodes) - 1
    for i in range(node.get_child_count() if depth < 200 else 0):
        child = node.get_child_at_index(i)
        if child: walk(child, index, seen if seen is not False else [0, 0, 0, 0], depth + 1)
desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app and app.get_process_id() == int(sys.argv[1]): walk(app, -1, None, 0)
def within(index, ancestor):
    while index >= 0:
        if index == ancestor: return True
        index = nodes[index][1]
    return False
notice = -1
for index, (node, _, _) in enumerate(nodes):
    if sys.argv[2] in words(node) and node.get_role_name() not in ('document web', 'landmark', 'dialog', 'frame'):
        notice = index
        while notice >= 0 and nodes[notice][0].get_role_name() not in ('notification', 'alert'): notice = nodes[notice][1]
        if notice < 0: notice = index
        break
notice_box = box(nodes[notice][0]) if notice >= 0 else (json.loads(sys.argv[3]) if len(sys.argv) > 3 else None)
document = next((node for node, _, _ in nodes if node.get_role_name() == 'document web'), None)
def lies_at(x, y):
    node = document
    while True:
        child = Atspi.Component.get_accessible_at_point(node, x, y, SCREEN)
        if not child or key(child) == key(node): return node
        node = child
controls, covered = [], []
for index, (node, _, seen) in enumerate(nodes):
    states = node.get_state_set()
    if node.get_role_name() not in CONTROLS and not states.contains(Atspi.StateType.EDITABLE): continue
    if not seen or not states.contains(Atspi.StateType.SHOWING) or within(index, notice): continue
    controls.append([node.get_role_name(), node.get_name() or '', seen])
    part = notice_box and meet(seen, notice_box)
    if not part: continue
    there = lies_at((part[0] + part[2]) // 2, (part[1] + part[3]) // 2)
    found = there
    while found and key(found) != key(node) and found.get_role_name() != 'document web': found = found.get_parent()
    if not found or key(found) != key(node): covered.append(controls[-1] + [[there.get_role_name(), there.get_name() or '']])
print(json.dumps({'notice': notice_box, 'controls': controls, 'covered': covered}))
`;

// Ends the page process of process argv[1] as soon as the web view holds the
// page's accessible document: the process has started up (WebKit takes the
// program down with a page process that ends earlier), and its page is far
// from up and asking whether to tell.
const END_FIRST_PAGE = `
import os, signal, sys, time, gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi
pid = int(sys.argv[1])
def page_process():
    for task in os.listdir(f'/proc/{pid}/task'):
        for child in open(f'/proc/{pid}/task/{task}/children').read().split():
            try:
                stat = open(f'/proc/{child}/stat').read()
            except OSError:
                continue
            if '(WebKitWebProces)' in stat and stat.rsplit(') ', 1)[1][0] != 'Z': return int(child)
def view():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        node = desktop.get_child_at_index(i)
        if node and node.get_process_id() == pid:
            while node and node.get_role_name() != 'scroll pane':
                node = node.get_child_at_index(0) if node.get_child_count() else None
            return node
while True:
    node = view()
    if node and node.get_child_count() > 0: break
    time.sleep(0.01)
os.kill(page_process(), signal.SIGKILL)
`;

function coverage(pid, noticeBox) {
  try {
    return JSON.parse(python(COVERAGE, [pid, DESCRIPTION, ...(noticeBox ? [JSON.stringify(noticeBox)] : [])], 120000));
  } catch {
    return null; // the tree changed under the walk
  }
}

// Ends the page's web process of program `pid` and waits for the one that replaces it.
async function endPageProcess(pid) {
  const [web] = pageProcesses(pid);
  assert.ok(web, 'the program runs no page process');
  process.kill(web, 'SIGKILL');
  await until('a new page process', () => pageProcesses(pid).some((child) => child !== web), 60000);
}

async function endProgram(pid) {
  if (!pid) return;
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    // already gone
  }
  await until('the program to end', () => lockHolder() === null, 60000);
}

test('an end of the page process before a page was shown is not told; a later end of a shown page is', { timeout: 300000 }, async () => {
  // Past the welcome dialog, which would hide the page from the accessible tree.
  const driver = await PageDriver.start();
  const started = lockHolder();
  await driver.invoke('set_config', { key: 'onboarding_seen', value: '1' });
  await driver.end().catch(() => {});
  await endProgram(started);

  const env = { ...process.env };
  delete env.ORVANTA_AUTOMATION;
  const child = spawn(process.env.ORVANTA_E2E_APP, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  child.stdout.on('data', (chunk) => (said += chunk));
  child.stderr.on('data', (chunk) => (said += chunk));
  const ends = () => said.split('web process terminated').length - 1;
  try {
    python(END_FIRST_PAGE, [child.pid], 120000);
    await until('the program to see the first page process end', () => ends() === 1, 60000);

    const nodes = await until('the dashboard in the window', () => {
      const found = nodesOf(child.pid);
      return found.some((node) => says(node, '多店聚合驾驶舱')) && found;
    });
    assert.ok(!nodes.some((node) => says(node, TITLE) || says(node, DESCRIPTION)), 'the notice came after an end during the first load');

    await endPageProcess(child.pid);
    await until('the notice in the window', () => nodesOf(child.pid).some((node) => says(node, DESCRIPTION)), 120000);
  } finally {
    await endProgram(child.pid);
  }
});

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
    assert.equal(await driver.page(`return T.toasts().length + document.body.textContent.split(${JSON.stringify(TITLE)}).length - 1;`), 0);

    // The reading below sees the dialog and what was typed while they are there.
    const dialogOpen = (nodes) => nodes.some((node) => node[0] === 'dialog' && node[1].includes('添加服务商'));
    await until('the dialog in the accessible tree', () => {
      const nodes = nodesOf(pid);
      return dialogOpen(nodes) && nodes.some((node) => says(node, TYPED));
    }, 120000);

    await endPageProcess(pid);
    const nodes = await until(
      'the notice in the window',
      () => {
        const found = nodesOf(pid);
        return found.some((node) => says(node, DESCRIPTION)) && found;
      },
      120000,
    );
    assert.equal(nodes.filter((node) => node[1] === TITLE || node[2] === TITLE).length, 1, 'the notice has no title, or shows twice');
    assert.ok(!nodes.some((node) => says(node, TYPED)), 'the typed name is still shown');
    assert.ok(!dialogOpen(nodes), 'the dialog is still open');
  } finally {
    await driver.end().catch(() => {});
    await endProgram(pid);
  }
});

test('in the smallest window the notice covers no control, with the store authorization dialog open too', { timeout: 400000 }, async () => {
  const driver = await PageDriver.startSeeded();
  const pid = lockHolder();
  try {
    await driver.resize(900, 600);
    await driver.navigate('#/stores');
    await driver.waitPage('return !!T.byText("button", "添加店铺授权") && !!T.byText("button", "删除");', (ok) => ok === true);
    await endPageProcess(pid);

    const named = (reading, name) => reading.controls.some((control) => control[1] === name);
    const page = await until('the notice and the store list in the window', () => {
      const reading = coverage(pid);
      return reading?.notice && named(reading, '添加店铺授权') && named(reading, '编辑') && named(reading, '删除') && reading;
    });
    assert.deepEqual(page.covered, []);

    // The open dialog hides the rest of the page from the accessible tree; the
    // notice's box is the one read above, as nothing moves behind a dialog.
    assert.ok(press(pid, 'push button', '添加店铺授权'), 'no button 添加店铺授权 to press');
    let last = '';
    const dialog = await until('the dialog at rest', () => {
      const reading = coverage(pid, page.notice);
      if (!reading || !named(reading, '授权并保存') || !named(reading, '取消')) return null;
      const boxes = JSON.stringify(reading.controls);
      const still = boxes === last;
      last = boxes;
      return still && reading;
    });
    assert.deepEqual(dialog.covered, []);
  } finally {
    await driver.end().catch(() => {});
    await endProgram(pid);
    // The demonstration stores go again, through a session of a program started anew.
    await PageDriver.start()
      .then((cleanup) => cleanup.endSeeded())
      .catch((error) => console.warn(`e2e: the demonstration stores were left: ${error}`));
  }
});
