// Scale benchmark, window part and report (not a test).
//   node bench/scale.mjs page <in-process.json> <page.json>
//     Through the real window: every command of the in-process run timed via
//     the page's invoke (the bridge the UI uses), with the longest wait of a
//     `plugin:app|version` call meanwhile, the longest turn of the native main
//     loop (the program's stall probe, ORVANTA_STALL_PROBE) and the longest
//     task of the page's own main thread; then the time to the first drawn
//     row of every page that lists all stores, each in a fresh window, with
//     the same stalls and the memory peak of the program's process tree.
//   node bench/scale.mjs report <in-process.json> [page.json]
//     Prints the one table.
import { readFileSync, readdirSync, writeFileSync, existsSync } from 'node:fs';
import { Session } from '../tests/e2e/webdriver.mjs';

const [mode, inprocessFile, pageFile] = process.argv.slice(2);
// One run a command through the window by default: the all-stores lists take seconds each there.
const RUNS = Number(process.env.ORVANTA_SCALE_PAGE_RUNS ?? 1);
const PAGE_LIMIT_MS = Number(process.env.ORVANTA_SCALE_PAGE_LIMIT_MS ?? 120000);

const PAGES = [
  ['products', '#/products'],
  ['ppc', '#/ppc'],
  ['inventory', '#/inventory'],
  ['returns', '#/returns'],
  ['reimbursement', '#/reimbursement'],
  ['tax', '#/tax'],
  ['monitor', '#/monitor'],
  ['customer', '#/customer'],
  ['listing', '#/listing'],
];

// The program's main-loop stall probe: one line "<monotonic ms> <stall ms>"
// per turn over 20 ms. Node's hrtime reads the same monotonic clock.
const PROBE = process.env.ORVANTA_STALL_PROBE;
const now = () => Number(process.hrtime.bigint()) / 1e6;
function loopStall(from, to) {
  if (!PROBE || !existsSync(PROBE)) return null;
  let max = 0;
  for (const line of readFileSync(PROBE, 'utf8').split('\n')) {
    const [at, stall] = line.split(' ').map(Number);
    // A stall ends at `at`; it counts when it overlaps the span.
    if (at >= from && at - stall <= to) max = Math.max(max, stall);
  }
  return max;
}

// The resident memory of the program and every process it started (the
// web and network processes), sampled while something runs.
function treeRssMb(app) {
  const parents = new Map();
  const rss = new Map();
  const roots = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      rss.set(Number(name), (Number(fields[21]) * 4096) / 1048576);
      if (readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0')[0] === app) roots.push(Number(name));
    } catch {}
  }
  let total = 0;
  for (const [pid, size] of rss) {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) {
      if (roots.includes(p)) { total += size; break; }
    }
  }
  return total;
}

function sampleMemory() {
  const app = process.env.ORVANTA_E2E_APP;
  let peak = 0;
  const timer = setInterval(() => { peak = Math.max(peak, treeRssMb(app)); }, 100);
  return () => { clearInterval(timer); return Math.max(peak, treeRssMb(app)); };
}

// Installed once per window: the longest gap of a 10 ms timer is the longest
// time the page's main thread did not get to run it. Long-task entries are
// kept too where the engine reports them.
const STALL_MONITOR = `
  if (!window.__benchStall) {
    const s = { max: 0, over50: 0, longTasks: 0, longTaskMax: 0, observer: false };
    window.__benchStall = s;
    let last = performance.now();
    setInterval(() => {
      const now = performance.now();
      const gap = now - last - 10;
      if (gap > s.max) s.max = gap;
      if (gap > 50) s.over50++;
      last = now;
    }, 10);
    try {
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) { s.longTasks++; s.longTaskMax = Math.max(s.longTaskMax, e.duration); }
      }).observe({ entryTypes: ['longtask'] });
      s.observer = true;
    } catch (e) {}
  }
  window.__benchStall.max = 0; window.__benchStall.over50 = 0; window.__benchStall.longTasks = 0; window.__benchStall.longTaskMax = 0;
  return window.__benchStall.observer;`;

const TIME_COMMAND = `
  const done = arguments[arguments.length - 1];
  const [cmd, args, runs] = arguments;
  const median = (v) => { const s = [...v].sort((a, b) => a - b); const m = Math.floor(s.length / 2); return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
  (async () => {
    const bridge = window.__ORVANTA__;
    const stall = window.__benchStall;
    const times = [];
    let versionMax = 0;
    let pageMax = 0;
    for (let run = 0; run < runs; run++) {
      stall.max = 0;
      let finished = false;
      // The native main loop: how long a trivial plugin call waits meanwhile.
      const probe = (async () => {
        while (!finished) {
          const t = performance.now();
          await bridge.invoke('plugin:app|version');
          versionMax = Math.max(versionMax, performance.now() - t);
          await new Promise((r) => setTimeout(r, 5));
        }
      })();
      const start = performance.now();
      let value = await bridge.invoke(cmd, args);
      times.push(performance.now() - start);
      finished = true;
      await probe;
      value = null;
      await new Promise((r) => setTimeout(r, 30));
      pageMax = Math.max(pageMax, stall.max);
    }
    done({ ms: median(times), versionMax, pageMax });
  })().catch((e) => done({ error: typeof e === 'string' ? e : JSON.stringify(e) }));`;

// Time from the route change to the first drawn row, then how many rows the
// page drew and its longest stall over the following seconds.
const FIRST_TABLE = `
  const done = arguments[arguments.length - 1];
  const [hash, limit] = arguments;
  const stall = window.__benchStall;
  stall.max = 0; stall.over50 = 0;
  const rows = () => document.querySelectorAll('.ant-table-row, .ant-list-item, [data-testid=alert-item], [data-testid=draft-item]').length;
  const start = performance.now();
  location.hash = hash;
  const poll = () => {
    const elapsed = performance.now() - start;
    if (rows() > 0) {
      const firstRow = elapsed;
      setTimeout(() => done({ ms: firstRow, rows: rows(), pageMax: stall.max, over50: stall.over50, longTaskMax: stall.longTaskMax }), 3000);
    } else if (elapsed > limit) {
      done({ timeout: true, ms: elapsed, pageMax: stall.max, over50: stall.over50 });
    } else setTimeout(poll, 10);
  };
  setTimeout(poll, 0);`;

async function openWindow() {
  const session = await Session.start();
  await session.setScriptTimeout(PAGE_LIMIT_MS * 10);
  await session.waitFor('return document.readyState === "complete" && !!window.__ORVANTA__;', (ready) => ready === true, 120000);
  // Let the dashboard's own loads finish first, then leave it for a page without tables.
  await session.invoke('dashboard_summary', {});
  await session.execute('location.hash = "#/about"; return true;');
  await session.waitFor('return document.querySelectorAll(".ant-table-row").length === 0 && !!document.querySelector("[data-testid=system-info]");', (ok) => ok === true, 120000);
  await new Promise((r) => setTimeout(r, 1000));
  await session.execute(STALL_MONITOR);
  return session;
}

async function page() {
  const inprocess = JSON.parse(readFileSync(inprocessFile, 'utf8'));
  const result = { runs: RUNS, commands: [], pages: [] };
  let session = await openWindow();
  try {
    for (const row of inprocess.commands) {
      let timing;
      const from = now();
      try {
        timing = await session.executeAsync(TIME_COMMAND, [row.cmd, row.args, RUNS]);
      } catch (error) {
        timing = { error: String(error.message ?? error).slice(0, 200) };
      }
      timing.loopMax = loopStall(from, now());
      console.error(`  page ${row.cmd} ${row.scope}: ${timing.error ?? `${timing.ms.toFixed(0)} ms, version wait ${timing.versionMax.toFixed(0)} ms, loop stall ${timing.loopMax ?? '?'} ms, page stall ${timing.pageMax.toFixed(0)} ms`}`);
      result.commands.push({ cmd: row.cmd, scope: row.scope, ...timing });
      if (timing.error) {
        await session.end().catch(() => {});
        session = await openWindow();
      }
    }
  } finally {
    await session.end().catch(() => {});
  }
  for (const [name, hash] of PAGES) {
    let outcome;
    const window = await openWindow();
    const from = now();
    const memory = sampleMemory();
    try {
      // A frozen page cannot stop its own clock: the driver gives up on it shortly after the limit.
      await window.setScriptTimeout(PAGE_LIMIT_MS + 30000);
      outcome = await window.executeAsync(FIRST_TABLE, [hash, PAGE_LIMIT_MS]);
    } catch (error) {
      outcome = { error: String(error.message ?? error).slice(0, 200) };
    } finally {
      outcome.loopMax = loopStall(from, now());
      outcome.memoryMb = memory();
      await window.end().catch(() => {});
    }
    console.error(`  page ${name}: ${JSON.stringify(outcome)}`);
    result.pages.push({ page: name, ...outcome });
  }
  writeFileSync(pageFile, JSON.stringify(result, null, 2));
}

const fmt = (value, digits = 1) => (value === undefined || value === null ? '' : Number(value).toFixed(digits));
const pad = (text, width, left = false) => (left ? String(text).padEnd(width) : String(text).padStart(width));

function report() {
  const inprocess = JSON.parse(readFileSync(inprocessFile, 'utf8'));
  const window = pageFile && existsSync(pageFile) ? JSON.parse(readFileSync(pageFile, 'utf8')) : { commands: [], pages: [] };
  const through = new Map(window.commands.map((c) => [`${c.cmd}/${c.scope}`, c]));
  const columns = [
    ['command', 24, true], ['scope', 5, true], ['in-proc ms', 10], ['1st piece', 9], ['floor ms', 9],
    ['ratio', 7], ['vs 3x', 6], ['bytes', 11], ['page ms', 9], ['call wait', 9], ['loop stall', 10], ['page task', 9],
  ];
  const line = (cells) => cells.map((cell, i) => pad(cell, columns[i][1], columns[i][2])).join(' ');
  console.log(`In-process (median of ${inprocess.runs}): dispatch to the reply text, and to the first piece of a large list;`);
  console.log('floor = plain SQLite loop over the same rows and columns; "vs 3x" = in-process time over 3 x floor (1.00 or less meets it);');
  console.log(`through the page: invoke in the window (median of ${window.runs ?? 1}), the longest plugin:app|version wait meanwhile,`);
  console.log('the longest main-loop turn (stall probe) and the longest page task (10 ms timer gap).');
  console.log(line(columns.map((c) => c[0])));
  for (const row of inprocess.commands) {
    const page = through.get(`${row.cmd}/${row.scope}`) ?? {};
    console.log(line([
      row.cmd, row.scope, fmt(row.ms), row.first_piece_ms ? fmt(row.first_piece_ms) : '', fmt(row.floor_ms),
      row.ratio === undefined ? '' : `${fmt(row.ratio)}x`, row.target_ratio === undefined ? '' : fmt(row.target_ratio, 2),
      row.bytes, page.error ? 'error' : fmt(page.ms, 0), fmt(page.versionMax, 0), fmt(page.loopMax, 0), fmt(page.pageMax, 0),
    ]));
  }
  const heavy = inprocess.heavy;
  console.log('');
  console.log(`Database ${fmt(heavy.db_mb)} MB. Memory growth: ${heavy.backup.memory_how} over the start.`);
  const vacuum = heavy.vacuum_into;
  console.log(`  VACUUM INTO            ${pad(fmt(vacuum.ms, 0), 7)} ms  +${fmt(vacuum.memory_mb, 0)} MB`);
  console.log(`  backup_database        ${pad(fmt(heavy.backup.ms, 0), 7)} ms  ${fmt(heavy.backup.ms / vacuum.ms, 2)}x VACUUM INTO  +${fmt(heavy.backup.memory_mb, 0)} MB  (file ${fmt(heavy.backup.file_mb)} MB)`);
  console.log(`  restore_database       ${pad(fmt(heavy.restore.ms, 0), 7)} ms  ${fmt(heavy.restore.ms / vacuum.ms, 2)}x VACUUM INTO  +${fmt(heavy.restore.memory_mb, 0)} MB`);
  console.log(`  import_product_costs   ${pad(fmt(heavy.import.ms, 0), 7)} ms  ${fmt(heavy.import.ms / heavy.import_floor_ms, 2)}x one-transaction SQL (${fmt(heavy.import_floor_ms, 0)} ms)  ${heavy.import.lines} lines  +${fmt(heavy.import.memory_mb, 0)} MB`);
  if (window.pages.length) {
    console.log('');
    console.log('First drawn row after the route change (all stores), rows drawn; over the load and 3 s after: the longest');
    console.log('main-loop turn, the longest page task, and the memory peak of the program\'s process tree:');
    for (const p of window.pages) {
      const what = p.error ? `failed: ${p.error}` : p.timeout ? `no row within ${fmt(p.ms / 1000, 0)} s` : `${pad(fmt(p.ms, 0), 6)} ms  ${pad(p.rows, 6)} rows`;
      console.log(`  ${pad(p.page, 13, true)} ${what}  loop ${fmt(p.loopMax, 0)} ms  page task ${fmt(p.pageMax, 0)} ms${p.over50 !== undefined ? ` (${p.over50} over 50 ms)` : ''}  memory ${fmt(p.memoryMb, 0)} MB`);
    }
  }
}

if (mode === 'page') await page();
else if (mode === 'report') report();
else {
  console.error('usage: node bench/scale.mjs page|report <in-process.json> [page.json]');
  process.exit(2);
}
