// Scale benchmark, window part and report (not a test).
//   node bench/scale.mjs page <in-process.json> <page.json>
//     Through the real window: every command of the in-process run timed via
//     the page's invoke (the bridge the UI uses), with the longest wait of a
//     `plugin:app|version` call meanwhile, the longest turn of the native main
//     loop (the program's stall probe, ORVANTA_STALL_PROBE) and the longest
//     task of the page's own main thread; then the program's memory over
//     ten loads of the product center in one window and 30 s after, and a
//     large list's time after a reload that cut deliveries in the middle,
//     against its time alone; then the time to the first drawn row of every
//     page that lists all stores, each in a fresh window, with the same
//     stalls and the memory peak of the program's process tree.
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

// Memory of the program a window runs and of nothing else on the machine: its
// process is found as the one the driver (ORVANTA_SCALE_DRIVER_PID) started
// for the window, its tree as it and every process below it (the web and
// network processes). Sizes are PSS, from smaps_rollup (shared pages counted
// once over all processes); the resident size where that cannot be read.
const DRIVER_PID = Number(process.env.ORVANTA_SCALE_DRIVER_PID ?? 0);

function parentsOfAll() {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}
  }
  return parents;
}

// `root` and every process below it.
function treeOf(root) {
  const children = new Map();
  for (const [pid, parent] of parentsOfAll()) {
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(pid);
  }
  const tree = [];
  for (const queue = [root]; queue.length;) {
    const pid = queue.shift();
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

const isProgram = (pid, app) => {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0] === app;
  } catch {
    return false;
  }
};

// The programs the driver runs now; after a session starts, the new one is its program.
const driverPrograms = () => (DRIVER_PID ? treeOf(DRIVER_PID).filter((pid) => isProgram(pid, process.env.ORVANTA_E2E_APP)) : []);

function processMb(pid) {
  try {
    const pss = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
    if (pss) return Number(pss[1]) / 1024;
  } catch {}
  try {
    return (Number(readFileSync(`/proc/${pid}/statm`, 'utf8').split(' ')[1]) * 4096) / 1048576;
  } catch {
    return 0;
  }
}

// { own, tree } in MB; nothing when the program is unknown or gone.
function programMemory(pid) {
  if (!pid || !existsSync(`/proc/${pid}`)) return null;
  return { own: processMb(pid), tree: treeOf(pid).reduce((sum, p) => sum + processMb(p), 0) };
}

// The peak while something runs.
function sampleMemory(pid) {
  let peak = null;
  const sample = () => {
    const now = programMemory(pid);
    if (now) peak = { own: Math.max(peak?.own ?? 0, now.own), tree: Math.max(peak?.tree ?? 0, now.tree) };
  };
  const timer = setInterval(sample, 200);
  return () => { clearInterval(timer); sample(); return peak; };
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

// One load of the product center: from the route change until the whole list
// is in (its figures are known and its pager counts the rows), then back to
// the page without tables.
const PRODUCTS_LOAD = `
  const done = arguments[arguments.length - 1];
  const [limit] = arguments;
  const start = performance.now();
  location.hash = '#/products';
  const loaded = () => document.querySelector('[data-testid=stat-sku]:not([aria-busy])') && document.querySelector('.ant-pagination-total-text');
  const left = () => document.querySelectorAll('.ant-table-row').length === 0 && document.querySelector('[data-testid=system-info]');
  const poll = () => {
    const elapsed = performance.now() - start;
    if (loaded()) {
      location.hash = '#/about';
      const back = () => (left() ? done({ ms: elapsed }) : setTimeout(back, 10));
      back();
    } else if (elapsed > limit) {
      location.hash = '#/about';
      done({ timeout: true, ms: elapsed });
    } else setTimeout(poll, 10);
  };
  setTimeout(poll, 0);`;

// A list command through the page's invoke: the time to its first records and to the whole list.
const TIME_LIST = `
  const done = arguments[arguments.length - 1];
  const [cmd, args] = arguments;
  const start = performance.now();
  let first = null;
  window.__ORVANTA__.invoke(cmd, args, { onRecords: () => { if (first === null) first = performance.now() - start; } })
    .then((list) => done({ first: first ?? performance.now() - start, ms: performance.now() - start, rows: list.length }),
      (e) => done({ error: typeof e === 'string' ? e : JSON.stringify(e) }));`;

// Starts `count` list commands and reloads the page once the first records of one of them are in.
const CUT_DELIVERIES = `
  const done = arguments[arguments.length - 1];
  const [cmd, args, count] = arguments;
  let cut = false;
  for (let i = 0; i < count; i++) {
    window.__ORVANTA__.invoke(cmd, args, { onRecords: () => {
      if (cut) return;
      cut = true;
      window.__benchCut = true;
      done(true);
      setTimeout(() => location.reload(), 0);
    } }).catch(() => {});
  }`;

const PRODUCT_LOADS = 10;
const IDLE_MS = 30000;
const CUT_COUNT = 3;

async function openWindow() {
  const running = new Set(driverPrograms());
  const session = await Session.start();
  session.pid = driverPrograms().find((pid) => !running.has(pid)) ?? null;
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
  // Before the windows of the pages, so that what a run of windows one after another does to them does not count.
  result.productLoads = await productLoads();
  result.afterReload = await afterReload();
  for (const [name, hash] of PAGES) {
    let outcome;
    const window = await openWindow();
    const from = now();
    const memory = sampleMemory(window.pid);
    try {
      // A frozen page cannot stop its own clock: the driver gives up on it shortly after the limit.
      await window.setScriptTimeout(PAGE_LIMIT_MS + 30000);
      outcome = await window.executeAsync(FIRST_TABLE, [hash, PAGE_LIMIT_MS]);
    } catch (error) {
      outcome = { error: String(error.message ?? error).slice(0, 200) };
    } finally {
      outcome.loopMax = loopStall(from, now());
      outcome.memory = memory();
      await window.end().catch(() => {});
    }
    console.error(`  page ${name}: ${JSON.stringify(outcome)}`);
    result.pages.push({ page: name, ...outcome });
  }
  writeFileSync(pageFile, JSON.stringify(result, null, 2));
}

// The program's memory over ten loads of the product center in one window,
// and after a spell of idleness that follows them.
async function productLoads() {
  const window = await openWindow();
  const result = { pid: window.pid, loads: [], idle: null };
  try {
    await window.setScriptTimeout(PAGE_LIMIT_MS + 30000);
    for (let load = 0; load < PRODUCT_LOADS; load++) {
      const outcome = await window.executeAsync(PRODUCTS_LOAD, [PAGE_LIMIT_MS]);
      await new Promise((r) => setTimeout(r, 1000));
      outcome.memory = programMemory(window.pid);
      console.error(`  products load ${load + 1}: ${JSON.stringify(outcome)}`);
      result.loads.push(outcome);
      if (outcome.timeout) break;
    }
    await new Promise((r) => setTimeout(r, IDLE_MS));
    result.idle = programMemory(window.pid);
    console.error(`  after ${IDLE_MS / 1000} s idle: ${JSON.stringify(result.idle)}`);
  } catch (error) {
    result.error = String(error.message ?? error).slice(0, 200);
  } finally {
    await window.end().catch(() => {});
  }
  return result;
}

// The time of a large list after a reload cut deliveries in the middle, against its time alone.
async function afterReload() {
  const window = await openWindow();
  const list = ['list_products', {}];
  const result = { cmd: list[0], cut: CUT_COUNT };
  try {
    await window.executeAsync(TIME_LIST, list);
    result.alone = await window.executeAsync(TIME_LIST, list);
    await window.executeAsync(CUT_DELIVERIES, [...list, CUT_COUNT]);
    await window.waitFor('return !window.__benchCut && document.readyState === "complete" && !!window.__ORVANTA__ && !!document.querySelector("[data-testid=system-info]");',
      (ready) => ready === true, 120000);
    result.after = await window.executeAsync(TIME_LIST, list);
    console.error(`  ${list[0]} alone ${JSON.stringify(result.alone)}, after a reload that cut ${CUT_COUNT}: ${JSON.stringify(result.after)}`);
  } catch (error) {
    result.error = String(error.message ?? error).slice(0, 200);
  } finally {
    await window.end().catch(() => {});
  }
  return result;
}

const fmt = (value, digits = 1) => (value === undefined || value === null ? '' : Number(value).toFixed(digits));
const mb = (memory) => (memory ? `${fmt(memory.tree, 0)} MB (program ${fmt(memory.own, 0)} MB)` : '?');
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
    console.log('main-loop turn, the longest page task, and the memory peak (PSS) of the program\'s process tree and of the program:');
    for (const p of window.pages) {
      const what = p.error ? `failed: ${p.error}` : p.timeout ? `no row within ${fmt(p.ms / 1000, 0)} s` : `${pad(fmt(p.ms, 0), 6)} ms  ${pad(p.rows, 6)} rows`;
      console.log(`  ${pad(p.page, 13, true)} ${what}  loop ${fmt(p.loopMax, 0)} ms  page task ${fmt(p.pageMax, 0)} ms${p.over50 !== undefined ? ` (${p.over50} over 50 ms)` : ''}  memory ${mb(p.memory)}`);
    }
  }
  const loads = window.productLoads;
  if (loads?.loads?.length) {
    const first = loads.loads[0].memory;
    const last = loads.loads[loads.loads.length - 1].memory;
    console.log('');
    console.log(`The product center loaded ${loads.loads.length} times in one window (memory as PSS of the program, and of its process tree):`);
    console.log(`  load times ${loads.loads.map((l) => (l.timeout ? 'timeout' : fmt(l.ms / 1000, 1))).join(', ')} s`);
    console.log(`  program ${loads.loads.map((l) => fmt(l.memory?.own, 0)).join(', ')} MB; tree ${loads.loads.map((l) => fmt(l.memory?.tree, 0)).join(', ')} MB`);
    if (first && last) {
      console.log(`  after ${loads.loads.length} loads against after one: program ${fmt(last.own / first.own, 2)}x, tree ${fmt(last.tree / first.tree, 2)}x`);
    }
    if (first && loads.idle) {
      console.log(`  after ${IDLE_MS / 1000} s idle: ${mb(loads.idle)}; over after one: program ${fmt(loads.idle.own - first.own, 0)} MB, tree ${fmt(loads.idle.tree - first.tree, 0)} MB`);
    }
  }
  const cut = window.afterReload;
  if (cut?.alone && cut?.after) {
    console.log('');
    console.log(`${cut.cmd} after a reload in the middle of ${cut.cut} deliveries, against its time alone:`);
    console.log(`  first records ${fmt(cut.after.first, 0)} ms against ${fmt(cut.alone.first, 0)} ms (${fmt(cut.after.first / cut.alone.first, 2)}x); whole list ${fmt(cut.after.ms, 0)} ms against ${fmt(cut.alone.ms, 0)} ms (${fmt(cut.after.ms / cut.alone.ms, 2)}x)`);
  } else if (cut?.error) {
    console.log(`${cut.cmd} after a reload: failed: ${cut.error}`);
  }
}

if (mode === 'page') await page();
else if (mode === 'report') report();
else {
  console.error('usage: node bench/scale.mjs page|report <in-process.json> [page.json]');
  process.exit(2);
}
