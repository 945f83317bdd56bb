// A staged restore that a start could not take over: that start tells the
// seller at once, and no later start throws away what was written after it.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, renameSync, rmSync, statSync, truncateSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { test } from 'node:test';
import { DATA, lockHolder, sleep, until, windowTitles } from './program.mjs';
import { Session } from './webdriver.mjs';

const WARNING_TITLE = '恢复未完成';
const KEY = 'e2e-restore';
const STAGING = join(DATA, 'restore-staging.db');
const SET_ASIDE = join(DATA, 'restore-staging.db.failed');
// Where the take-over moves the old write-ahead log: a folder there makes it fail.
const OBSTACLE = join(DATA, 'app.db-wal.pre-restore');

async function start() {
  const session = await Session.start();
  await session.waitFor('return document.readyState === "complete" && !!window.__ORVANTA__;', (ready) => ready === true);
  return { session, pid: lockHolder() };
}

async function call(session, cmd, args) {
  const answer = await session.invoke(cmd, args);
  assert.ok('ok' in answer, `${cmd}: ${JSON.stringify(answer.err)}`);
  return answer.ok;
}

async function quit(session) {
  // The page may go away before the script's answer does.
  await session.execute(`window.__ORVANTA__.invoke('plugin:process|exit', { code: 0 }); return true;`).catch(() => {});
  await until('the program to end', () => lockHolder() === null);
  await session.end().catch(() => {});
}

const cases = [
  {
    label: 'the take-over fails',
    spoil() {
      if (!existsSync(join(DATA, 'app.db-wal'))) writeFileSync(join(DATA, 'app.db-wal'), '');
      mkdirSync(join(OBSTACLE, 'x'), { recursive: true });
    },
    setAside: true,
  },
  {
    label: 'the staged file fails its check',
    spoil() {
      writeFileSync(STAGING, 'SQLite format 3');
    },
    setAside: false,
  },
];

for (const c of cases) {
  test(`a restore not taken over because ${c.label} is said at start and never taken over later`, async () => {
    let { session } = await start();
    await call(session, 'set_config', { key: KEY, value: 'at backup' });
    const backup = await call(session, 'backup_database', { name: 'e2e-restore' });
    await call(session, 'set_config', { key: KEY, value: 'live' });
    await call(session, 'restore_database', { backupPath: backup });
    await quit(session);
    assert.ok(existsSync(STAGING), 'the restore was not staged');
    c.spoil();

    // The start that cannot take the restore over says so, keeps the data and takes writes.
    let pid;
    ({ session, pid } = await start());
    try {
      await until('the warning', () => windowTitles(pid).includes(WARNING_TITLE), 30000);
      assert.ok(!existsSync(STAGING), 'the staged restore is still there for a later start');
      assert.equal(existsSync(SET_ASIDE), c.setAside);
      assert.equal(await call(session, 'get_config', { key: KEY }), 'live');
      await call(session, 'set_config', { key: KEY, value: 'written after the failed start' });
    } finally {
      await quit(session);
    }

    rmSync(OBSTACLE, { recursive: true, force: true });
    ({ session, pid } = await start());
    try {
      assert.equal(await call(session, 'get_config', { key: KEY }), 'written after the failed start');
      await sleep(1000);
      assert.ok(!windowTitles(pid).includes(WARNING_TITLE), 'a start with nothing staged shows the warning');
      await call(session, 'delete_config', { key: KEY });
      await call(session, 'delete_backup', { name: basename(backup) });
    } finally {
      rmSync(SET_ASIDE, { force: true });
      await quit(session);
    }
  });
}

// A start stopped inside a take-over, after it moved the database's log aside
// (kill -9, power loss): the next start must open the database with the log
// that holds its last writes, unless it takes the staged restore over.
const LOG_FILES = ['app.db-wal', 'app.db-shm'];
const WRITES = 20;
const layouts = [
  {
    label: 'before the staged file replaced the database, which then fails its check',
    layOut() {
      truncateSync(STAGING, 8192);
    },
    warned: true,
    kept: true,
  },
  {
    label: 'after the staged file replaced the database',
    layOut() {
      renameSync(STAGING, join(DATA, 'app.db'));
    },
    warned: false,
    kept: false,
  },
];

for (const c of layouts) {
  test(`a start stopped inside a take-over ${c.label} keeps every write the log holds that the restore does not replace`, async () => {
    let { session, pid } = await start();
    await call(session, 'set_config', { key: KEY, value: 'at backup' });
    const backup = await call(session, 'backup_database', { name: 'e2e-restore-log' });
    for (let i = 0; i < WRITES; i += 1) await call(session, 'set_config', { key: `${KEY}-log-${i}`, value: String(i) });
    await call(session, 'restore_database', { backupPath: backup });
    // Stopped hard: the writes since the backup are only in the log.
    process.kill(pid, 'SIGKILL');
    await until('the program to end', () => lockHolder() === null);
    await session.end().catch(() => {});
    assert.ok(statSync(join(DATA, 'app.db-wal')).size > 0, 'the writes are not in the log');
    for (const name of LOG_FILES) if (existsSync(join(DATA, name))) renameSync(join(DATA, name), join(DATA, `${name}.pre-restore`));
    c.layOut();

    ({ session, pid } = await start());
    try {
      const config = Object.fromEntries((await call(session, 'get_all_config', {})).map((e) => [e.key, e.value]));
      const kept = [...Array(WRITES).keys()].filter((i) => config[`${KEY}-log-${i}`] === String(i)).length;
      assert.equal(kept, c.kept ? WRITES : 0, `${kept} of ${WRITES} writes made before the stop are there`);
      assert.equal(config[KEY], 'at backup');
      assert.deepEqual(readdirSync(DATA).filter((name) => name.endsWith('.pre-restore')), [], 'a set-aside log is still there');
      if (c.warned) await until('the warning', () => windowTitles(pid).includes(WARNING_TITLE), 30000);
      else {
        await sleep(1000);
        assert.ok(!windowTitles(pid).includes(WARNING_TITLE), 'a start that took the restore over shows the warning');
      }
      for (const key of [KEY, ...[...Array(WRITES).keys()].map((i) => `${KEY}-log-${i}`)]) await session.invoke('delete_config', { key });
      await call(session, 'delete_backup', { name: basename(backup) });
    } finally {
      await quit(session);
    }
  });
}
