// A start whose setup fails, as one started from the application menu sees
// it: here the take-over of a staged restore cannot put the database's
// set-aside log back, because another log holds its name. The program says
// why in a window of its own, in the seller's words, and on standard error,
// waits for OK, then ends with status 101 and leaves the data folder as it
// found it. While its dialog waits it holds neither the data folder nor the
// program's name, and a termination request, even one that came while the
// setup ran, ends it. Started directly (not through the driver), without the
// automation switch. A missing database beside a log that holds writes stops
// the start too, before anything is opened.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { lockHolder, until, visibleWindowsOf } from './program.mjs';

const FAILURE = 'error while running the application: Failed to setup app: error encountered during setup hook: ';
const HEADING = 'Orvanta 无法启动';
// The set-aside log cannot go back: "app.db-wal" is in its way.
const WHY = '上次接管恢复时移开的数据库日志无法放回（app.db-wal: ';
// A folder where a start stopped inside a take-over, and then a log came back under the log's name.
const LAID_OUT = {
  'app.db': 'the database as it was before the restore',
  'app.db-wal': 'a log that took the name meanwhile',
  'app.db-wal.pre-restore': 'the log the take-over set aside',
  'restore-staging.db': 'the staged restore',
};
// What any start writes there: the lock of the folder (the logs are a folder).
const OWN = ['.instance.lock'];

// The files at the top of the folder (the program's own left out), by name, with their contents.
function filesIn(dir) {
  const files = {};
  for (const name of readdirSync(dir).sort())
    if (!OWN.includes(name) && statSync(join(dir, name)).isFile()) files[name] = readFileSync(join(dir, name), 'utf8');
  return files;
}

// A fresh data folder laid out as above, or by `layOut`.
function newFolder(layOut) {
  const home = mkdtempSync(join(tmpdir(), 'orvanta-setup-failure-'));
  const data = join(home, 'com.halvorn.orvanta');
  mkdirSync(data);
  if (layOut) layOut(data);
  else for (const [name, content] of Object.entries(LAID_OUT)) writeFileSync(join(data, name), content);
  return { home, data };
}

// Starts the program on a fresh data folder laid out as above (or by
// `layOut`), or on the `folder` of an earlier run; `automation` sets the
// switch the driver's launches have.
function start({ automation = false, folder, layOut } = {}) {
  const { home, data } = folder ?? newFolder(layOut);
  const env = { ...process.env, XDG_DATA_HOME: home };
  delete env.ORVANTA_AUTOMATION;
  if (automation) env.ORVANTA_AUTOMATION = '1';
  const child = spawn(process.env.ORVANTA_E2E_APP, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  const run = { child, home, data, stderr: '', ended: null };
  child.stderr.on('data', (chunk) => {
    run.stderr += chunk;
  });
  run.end = new Promise((resolve) => {
    child.on('exit', (code, signal) => {
      run.ended = { code, signal };
      resolve(run.ended);
    });
  });
  return run;
}

// The database and its companions in `dir`, by name, with a digest of their contents.
function databaseFiles(dir) {
  const files = {};
  for (const name of readdirSync(dir).sort())
    if (name.startsWith('app.db')) files[name] = createHash('sha256').update(readFileSync(join(dir, name))).digest('hex');
  return files;
}

// Runs python's sqlite3 on `file`: 'write' leaves 20 rows only in the log,
// as a program killed after its commits would; anything else prints how
// many rows there are.
const SQLITE = `
import os, sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
if sys.argv[2] == 'write':
    db.execute('PRAGMA journal_mode=WAL')
    db.execute('CREATE TABLE kept(n)')
    db.execute('PRAGMA wal_checkpoint(TRUNCATE)')
    for n in range(20): db.execute('INSERT INTO kept VALUES (?)', (n,))
    os._exit(0)
print(db.execute('SELECT count(*) FROM kept').fetchone()[0])
`;
const sqlite = (file, what) => execFileSync('/usr/bin/python3', ['-c', SQLITE, file, what]).toString().trim();

// Another program that holds the database `file` (made with one row) locked
// until the returned function is called.
const HOLD = `
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute('CREATE TABLE kept(n)')
db.execute('INSERT INTO kept VALUES (1)')
db.execute('PRAGMA locking_mode=EXCLUSIVE')
db.execute('BEGIN EXCLUSIVE')
print('held', flush=True)
sys.stdin.read()
`;
async function holdLocked(file) {
  const holder = spawn('/usr/bin/python3', ['-c', HOLD, file], { stdio: ['pipe', 'pipe', 'inherit'] });
  const ended = new Promise((resolve) => holder.once('exit', resolve));
  await new Promise((resolve, reject) => {
    holder.stdout.once('data', resolve);
    ended.then((code) => reject(new Error(`the other program ended with ${code} before it held the database`)));
  });
  return async () => {
    if (!holder.stdin.writableEnded) holder.stdin.end();
    await ended;
  };
}

// How the program ended, once it has; a program still running after a minute fails the test.
async function ending(run) {
  let timer;
  const deadline = new Promise((resolve) => {
    timer = setTimeout(() => resolve('still running'), 60000);
  });
  const ended = await Promise.race([run.end, deadline]);
  clearTimeout(timer);
  assert.notEqual(ended, 'still running', 'the program did not end');
  return ended;
}

// Ends the programs if a check left them running, and removes their folder.
async function cleanUp(run, ...others) {
  for (const each of [...others, run]) {
    if (!each.ended) {
      each.child.kill('SIGKILL');
      await each.end;
    }
  }
  rmSync(run.home, { recursive: true, force: true });
}

async function windowOf(run) {
  await until('a window of the program', () => run.ended || visibleWindowsOf(run.child.pid).length > 0, 60000);
  assert.equal(run.ended, null, `the program ended without a window: ${JSON.stringify(run.ended)}\n${run.stderr}`);
  const [window] = visibleWindowsOf(run.child.pid);
  return window;
}

const typeOf = (window) => execFileSync('xprop', ['-id', window, '_NET_WM_WINDOW_TYPE']).toString();

const saidOnStandardError = (run) => run.stderr.split('\n').some((line) => line.startsWith(`orvanta: ${FAILURE}${WHY}`));

const xdotool = (...args) => execFileSync('xdotool', args);

// The texts of the labels in the windows of process `pid`, read through the
// accessibility bus (GTK's message dialog does not let its text be selected).
const LABELS = `
import json, sys, gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi
def labels(node):
    found = [node.get_name()] if node.get_role() == Atspi.Role.LABEL else []
    for i in range(node.get_child_count()):
        found += labels(node.get_child_at_index(i))
    return found
desktop = Atspi.get_desktop(0)
apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
print(json.dumps([text for app in apps if app.get_process_id() == int(sys.argv[1]) for text in labels(app)]))
`;

function labelsOf(pid) {
  try {
    return JSON.parse(execFileSync('/usr/bin/python3', ['-c', LABELS, String(pid)], { timeout: 30000, stdio: ['ignore', 'pipe', 'ignore'] }));
  } catch {
    return []; // not on the accessibility bus yet
  }
}

// The dialog's labels, once its heading is among them.
const dialogLabels = (run) =>
  until('the dialog text', () => {
    const found = labelsOf(run.child.pid);
    return found.includes(HEADING) && found;
  }, 30000);

test('a start whose setup fails says why in a dialog, waits for OK, then ends with 101 and changes no file', { timeout: 180000 }, async () => {
  const run = start();
  try {
    const window = await windowOf(run);
    assert.match(typeOf(window), /_NET_WM_WINDOW_TYPE_DIALOG/, 'the window is no dialog');

    // A heading in the seller's words, then the reason and the data folder it concerns.
    const labels = await dialogLabels(run);
    const reason = labels.find((label) => label.startsWith(WHY));
    assert.ok(reason, `the dialog does not name the file in the way: ${JSON.stringify(labels)}`);
    assert.ok(reason.endsWith(`\n\n数据目录：${run.data}`), `the dialog does not name the data folder: ${reason}`);
    assert.ok(!labels.some((label) => label.includes(FAILURE)), "the dialog speaks the log's English");
    assert.ok(saidOnStandardError(run), `standard error does not say why:\n${run.stderr}`);
    assert.equal(run.ended, null, 'the program ended while its dialog was up');

    // OK, which has the focus.
    xdotool('windowactivate', '--sync', window);
    xdotool('key', '--clearmodifiers', 'Return');
    assert.deepEqual(await ending(run), { code: 101, signal: null });
    assert.deepEqual(filesIn(run.data), LAID_OUT);
  } finally {
    await cleanUp(run);
  }
});

test('while the dialog waits, a start after the cause was cleared becomes the running program', { timeout: 180000 }, async () => {
  const run = start();
  let second;
  try {
    await windowOf(run);
    assert.equal(lockHolder(run.data), null, 'the stopped start still holds the data folder');
    // The seller moves the files the dialog named out of the way.
    for (const name of Object.keys(LAID_OUT)) rmSync(join(run.data, name));
    second = start({ folder: run });
    const window = await windowOf(second);
    assert.match(typeOf(window), /_NET_WM_WINDOW_TYPE_NORMAL/, `the second start shows no main window:\n${second.stderr}`);
    assert.equal(lockHolder(run.data), second.child.pid);
    assert.equal(run.ended, null, 'the stopped start did not wait for OK');
    second.child.kill('SIGTERM');
    assert.deepEqual(await ending(second), { code: 0, signal: null });
  } finally {
    await cleanUp(run, ...(second ? [second] : []));
  }
});

// Another program holds the database locked, so the setup waits for it
// (five seconds) and then fails; the request comes while it waits and is
// seen only once the setup has ended.
test('a termination request while a failing setup runs ends the program', { timeout: 180000 }, async () => {
  const folder = newFolder(() => {});
  const release = await holdLocked(join(folder.data, 'app.db'));
  const found = databaseFiles(folder.data);
  const run = start({ folder });
  try {
    await until('the start to hold its data folder', () => run.ended || lockHolder(run.data) === run.child.pid, 60000);
    assert.equal(run.ended, null, `the program ended before its setup: ${JSON.stringify(run.ended)}\n${run.stderr}`);
    run.child.kill('SIGTERM');
    assert.deepEqual(await ending(run), { code: 101, signal: null }, 'the request did not come during the setup');
    assert.ok(
      run.stderr.includes(`orvanta: ${FAILURE}数据库错误: database is locked`),
      `standard error does not say why:\n${run.stderr}`,
    );
    assert.deepEqual(databaseFiles(run.data), found, 'the stopped start changed the database files');
    await release();
    assert.equal(sqlite(join(folder.data, 'app.db'), 'read'), '1', "the other program's write is gone");
  } finally {
    await release();
    await cleanUp(run);
  }
});

test('a termination request while the dialog waits ends the program', { timeout: 180000 }, async () => {
  const run = start();
  try {
    await windowOf(run);
    run.child.kill('SIGTERM');
    assert.deepEqual(await ending(run), { code: null, signal: 'SIGTERM' });
    assert.deepEqual(filesIn(run.data), LAID_OUT);
  } finally {
    await cleanUp(run);
  }
});

test('under automation a start whose setup fails ends with 101 without waiting for anyone', { timeout: 180000 }, async () => {
  const run = start({ automation: true });
  try {
    assert.deepEqual(await ending(run), { code: 101, signal: null });
    assert.ok(saidOnStandardError(run), `standard error does not say why:\n${run.stderr}`);
    assert.deepEqual(filesIn(run.data), LAID_OUT);
  } finally {
    await cleanUp(run);
  }
});

// Another program wrote the newest rows into the log and was killed; then
// app.db went missing (moved aside, a failed copy). Opening the folder as a
// new database would throw that log away.

test('a start that finds app.db missing beside a log with writes stops, names both files and keeps the log', { timeout: 180000 }, async () => {
  let sound;
  const run = start({
    layOut: (data) => {
      sqlite(join(data, 'app.db'), 'write');
      sound = readFileSync(join(data, 'app.db'));
      rmSync(join(data, 'app.db'));
    },
  });
  try {
    const log = readFileSync(join(run.data, 'app.db-wal'));
    assert.ok(log.length > 32, 'the log holds no writes');
    await windowOf(run);
    const labels = await dialogLabels(run);
    const reason = labels.find((label) => label.startsWith('数据库文件 app.db 不存在，而它的日志 app.db-wal 中保存着最新写入的数据。'));
    assert.ok(reason, `the dialog does not name both files: ${JSON.stringify(labels)}`);
    assert.match(reason, /请把原来的 app\.db 放回数据目录后再启动，换成别的文件都不行。/);
    assert.match(reason, /如果只有较早的副本或备份，不要把它放到这个日志旁边，否则数据库会损坏：请先把 app\.db-wal 和 app\.db-shm 移出数据目录/);
    assert.ok(
      run.stderr.includes(`orvanta: ${FAILURE}数据库错误: app.db is missing, but its log app.db-wal holds writes`),
      `standard error does not say why:\n${run.stderr}`,
    );

    run.child.kill('SIGTERM');
    await ending(run);
    assert.equal(existsSync(join(run.data, 'app.db')), false, 'an empty app.db was made');
    assert.ok(readFileSync(join(run.data, 'app.db-wal')).equals(log), 'the log changed');
    writeFileSync(join(run.data, 'app.db'), sound);
    assert.equal(sqlite(join(run.data, 'app.db'), 'count'), '20');
  } finally {
    await cleanUp(run);
  }
});
