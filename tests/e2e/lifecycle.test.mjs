// Quitting and restarting while a long cost import runs: the import stops at
// a batch boundary, the rows it leaves are its whole batches, and a quit
// ends the process instead of waiting for the import's end.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { DATA, lockHolder, pageProcesses, until, visibleWindowsOf } from './program.mjs';
import { Session } from './webdriver.mjs';

const ROWS = 400000;
const BATCH = 1000;

function rowsOf(store) {
  const out = execFileSync('sqlite3', ['-cmd', '.timeout 5000', join(DATA, 'app.db'),
    `SELECT COUNT(*) FROM product_cost WHERE store_id = '${store}';`]);
  return Number(out.toString().trim());
}

function stopLines() {
  const file = join(DATA, 'logs', 'orvanta.log');
  if (!existsSync(file)) return [];
  return [...readFileSync(file, 'utf8').matchAll(/成本导入在 (\d+) 行数据后停止/g)].map((m) => Number(m[1]));
}

// Starts the program, sends an import of ROWS rows for `store` without
// waiting for it and returns once its first batches are written.
async function startImport(store) {
  const session = await Session.start();
  await session.waitFor('return document.readyState === "complete" && !!window.__ORVANTA__;', (ready) => ready === true);
  await session.execute(`const rows = ['sku,purchase_cost,currency,effective_from'];
    for (let i = 0; i < arguments[1]; i++) rows.push('E2E-' + i + ',1.5,USD,2024-01-01');
    window.__ORVANTA__.invoke('import_product_costs', { storeId: arguments[0], csvText: rows.join('\\n') });
    return true;`, [store, ROWS]);
  await until('the first batches', () => rowsOf(store) > 0);
  return session;
}

test('quitting during a long import stops it at a batch boundary and ends the process', async () => {
  const store = 'e2e-quit';
  const before = stopLines().length;
  const session = await startImport(store);
  const pid = lockHolder();
  assert.ok(pid, 'nobody holds the data directory');
  try {
    // The page may go away before the script's answer does.
    await session.execute(`window.__ORVANTA__.invoke('plugin:process|exit', { code: 0 }); return true;`).catch(() => {});
    await until('the process to end', () => lockHolder() === null);
  } finally {
    await session.end().catch(() => {});
  }

  const rows = rowsOf(store);
  assert.ok(rows < ROWS, `the import ran to its end (${rows} rows) before the process ended`);
  assert.equal(rows % BATCH, 0, `${rows} rows are not whole batches`);
  assert.deepEqual(stopLines().slice(before), [rows]);
});

test('restarting during a long import stops it at a batch boundary first, and the program comes back', async () => {
  const store = 'e2e-restart';
  const before = stopLines().length;
  const session = await startImport(store);
  const pid = lockHolder();
  assert.ok(pid, 'nobody holds the data directory');
  const oldPages = pageProcesses(pid);
  assert.ok(oldPages.length > 0, 'the program runs no page process');
  await session.execute(`window.__ORVANTA__.invoke('plugin:process|restart'); return true;`).catch(() => {});
  try {
    const stopped = await until('the stop line', () => stopLines().length > before && stopLines().slice(before));
    assert.equal(stopped.length, 1);
    assert.ok(stopped[0] < ROWS);
    assert.equal(stopped[0] % BATCH, 0);
    // The restarted image (the same process) shows its window again, with a
    // page of its own: the X server may give the new window the old one's id,
    // but the page runs in a process the new image started.
    await until('the restarted page', () => lockHolder() === pid && pageProcesses(pid).some((child) => !oldPages.includes(child)), 60000);
    await until('the restarted window', () => visibleWindowsOf(pid).length > 0, 60000);
    // The restarted image does not take the import up again.
    assert.equal(rowsOf(store), stopped[0]);
  } finally {
    // The restarted image is no longer the driver's: it is ended here, so
    // that the next session gets the folder.
    try {
      process.kill(pid, 'SIGTERM');
    } catch {
      // already gone
    }
    await until('the restarted program to end', () => lockHolder() === null);
    await session.end().catch(() => {});
  }
});
