// The real program in a real window: the embedded page, the bridge, the
// capability gate, the window's close-to-hide and the data directory.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { Session } from './webdriver.mjs';

const DATA = process.env.ORVANTA_E2E_DATA;
const ROLE = 'const tag = document.querySelector("[data-testid=current-role]"); return tag ? tag.dataset.role : null;';

let session;

// SQL that writes `rows` products numbered 0..rows-1 into `store`, best sellers
// first: ids, ASINs and SKUs are the prefixes followed by the five-digit number,
// and `title` is a printf pattern of it.
function productRows(rows, { id, store, asin, sku, title }) {
  return `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${rows - 1})
    INSERT INTO product (id, store_id, asin, sku, title, price, currency, units_sold, listing_health, updated_at)
    SELECT printf('${id}%05d', i), '${store}', printf('${asin}%05d', i), printf('${sku}%05d', i),
           printf('${title}', i), 19.9, 'USD', ${rows} - i, 'good', '2026-01-01 00:00:00' FROM n;`;
}

before(async () => {
  session = await Session.start();
  await session.waitFor('return document.readyState === "complete" && !!window.__ORVANTA__;', (ready) => ready === true);
});

after(async () => {
  if (session) await session.end().catch(() => {});
});

test('the page comes from the embedded assets and shows the role read through the bridge', async () => {
  assert.equal(await session.url(), 'orvanta://localhost/index.html');
  assert.equal(await session.waitFor(ROLE, (role) => role === 'boss'), 'boss');

  assert.deepEqual(await session.invoke('set_current_role', { role: 'finance' }), { ok: null });
  await session.refresh();
  assert.equal(await session.waitFor(ROLE, (role) => role === 'finance'), 'finance');
  const label = await session.execute('return document.querySelector("[data-testid=current-role]").textContent;');
  assert.equal(label, '财务');
});

test('the page is served with a content security policy under which it renders and injected script does not run', async () => {
  const result = await session.executeAsync(`const done = arguments[arguments.length - 1];
    (async () => {
      const policy = (await fetch('/index.html')).headers.get('content-security-policy');
      const styled = [...document.querySelectorAll('style, link[rel=stylesheet]')].map((node) => !!node.sheet);
      const violations = [];
      const note = (event) => violations.push(event.violatedDirective);
      document.addEventListener('securitypolicyviolation', note);
      window.__e2eInjected = [];
      const script = document.createElement('script');
      script.textContent = 'window.__e2eInjected.push("script element")';
      document.head.appendChild(script);
      const holder = document.createElement('div');
      holder.innerHTML = '<img src="orvanta://localhost/missing.png" onerror="window.__e2eInjected.push(\\'handler\\')">';
      document.body.appendChild(holder);
      let evaluated = false;
      try { evaluated = window.eval('true'); } catch {}
      await new Promise((resolve) => setTimeout(resolve, 500));
      script.remove();
      holder.remove();
      document.removeEventListener('securitypolicyviolation', note);
      done({ policy, styled, violations, injected: window.__e2eInjected, evaluated });
    })().catch((error) => done({ error: String(error) }));`);
  assert.equal(result.error, undefined, result.error);
  assert.deepEqual(result.injected, []);
  assert.equal(result.evaluated, false);
  assert.ok(result.violations.includes('script-src'), JSON.stringify(result.violations));
  assert.match(result.policy, /^default-src 'self'; script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')+; style-src 'self' 'unsafe-inline';/);
  assert.ok(result.styled.length >= 2 && result.styled.every(Boolean), JSON.stringify(result.styled));
  // The bridge, injected by the program, is not bound by the page's policy.
  assert.deepEqual(await session.invoke('get_current_role'), { ok: 'finance' });
});

test('rejections reach the page as they are', async () => {
  assert.deepEqual(await session.invoke('delete_config', { key: 'no-such-key' }), {
    err: { code: 'NOT_FOUND', message: "未找到: 配置项 'no-such-key' 不存在" },
  });
  assert.deepEqual(await session.invoke('no_such_command'), { err: 'Command no_such_command not found' });
  assert.deepEqual(await session.invoke('get_config', {}), {
    err: 'invalid args `key` for command `get_config`: command get_config missing required key key',
  });
});

test('a write dropped right after it was sent is stored, and its promise settles with the outcome of the write', async () => {
  const outcomes = await session.executeAsync(`const done = arguments[arguments.length - 1];
    const bridge = window.__ORVANTA__;
    // The request's signal aborts as soon as it is sent.
    const dropped = (cmd, args) => {
      const controller = new AbortController();
      const pending = bridge.invoke(cmd, args, { signal: controller.signal });
      controller.abort();
      return pending.then((value) => ({ ok: value === undefined ? null : value }), (error) => ({ err: error }));
    };
    // A bound on a reply that never comes, not a measure of speed.
    setTimeout(() => done('no reply'), 20000);
    Promise.all([
      dropped('set_config', { key: 'e2e-dropped-write', value: 'stored' }),
      dropped('delete_config', { key: 'e2e-no-such-key' }),
    ]).then(done);`);
  assert.deepEqual(outcomes, [
    { ok: null },
    { err: { code: 'NOT_FOUND', message: "未找到: 配置项 'e2e-no-such-key' 不存在" } },
  ]);
  assert.deepEqual(await session.invoke('get_config', { key: 'e2e-dropped-write' }), { ok: 'stored' });
  const stored = execFileSync('sqlite3', ['-cmd', '.timeout 10000', join(DATA, 'app.db'),
    "SELECT value FROM app_config WHERE key = 'e2e-dropped-write';"]).toString().trim();
  assert.equal(stored, 'stored');
  assert.deepEqual(await session.invoke('delete_config', { key: 'e2e-dropped-write' }), { ok: null });
});

test('an answer sent later from a worker thread reaches the page intact', async () => {
  // The connection test runs on the worker pool and answers after the message handler returned.
  const answer = await session.invoke('test_provider_config', {
    protocol: 'openai',
    endpoint: 'http://127.0.0.1:9',
    apiKey: 'e2e-key',
    model: 'm',
  });
  assert.equal(typeof answer.err?.message, 'string', JSON.stringify(answer));
  assert.ok(!answer.err.message.includes('e2e-key'), 'the key never appears in the answer');
  assert.deepEqual(await session.invoke('get_current_role'), { ok: 'finance' }, 'the bridge still answers');
});

test('a refused plugin command does not break the page', async () => {
  for (const cmd of ['plugin:window|show', 'plugin:window|unminimize', 'plugin:window|set_focus', 'plugin:fs|read_file']) {
    const answer = await session.invoke(cmd, { label: 'main' });
    assert.ok(typeof answer.err === 'string' && answer.err.includes('not allowed'), `${cmd}: ${JSON.stringify(answer)}`);
  }
  assert.deepEqual(await session.invoke('get_current_role'), { ok: 'finance' });
  assert.deepEqual(await session.invoke('plugin:app|version'), { ok: '0.1.0' });
  assert.deepEqual(await session.invoke('plugin:app|identifier'), { ok: 'com.halvorn.orvanta' });
});

test('allowed plugin commands the shell does not carry out, and bad plugin arguments, answer their texts', async () => {
  for (const cmd of ['plugin:tray|new', 'plugin:menu|popup', 'plugin:app|bundle_type', 'plugin:window|cursor_position',
    'plugin:webview|internal_toggle_devtools']) {
    assert.deepEqual(await session.invoke(cmd, {}), { err: `${cmd} is not supported by this shell` });
  }
  assert.deepEqual(await session.invoke('plugin:path|basename', { path: 3 }), {
    err: 'invalid args for command `plugin:path|basename`: invalid type: integer `3`, expected a string',
  });
  assert.deepEqual(await session.invoke('plugin:path|basename', { path: '/a/report.csv', ext: '.csv' }), { ok: 'report' });
  assert.deepEqual(await session.invoke('plugin:store|get', { rid: 999, key: 'k' }), { err: 'store resource 999 is not open' });
});

test('the window opens at its configured size without native decorations', async () => {
  assert.deepEqual(await session.invoke('plugin:window|inner_size'), { ok: { width: 1330, height: 830 } });
  assert.deepEqual(await session.invoke('plugin:window|is_decorated'), { ok: false });
  assert.deepEqual(await session.invoke('plugin:window|is_maximized'), { ok: false });
});

test('window and plugin calls answer while a backup of a large database runs, and commands keep their order', async () => {
  // Ballast of about 64 MB, written beside the running program, so the backup takes a while.
  const db = join(DATA, 'app.db');
  execFileSync('sqlite3', [db, `CREATE TABLE e2e_ballast (b BLOB);
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 64)
    INSERT INTO e2e_ballast SELECT randomblob(1048576) FROM n;`]);
  try {
    // Everything is sent at once; the answers are noted in the order they arrive.
    await session.execute(`const bridge = window.__ORVANTA__;
      const log = [];
      window.__e2eAnswers = log;
      const note = (label) => (value) => log.push([label, value]);
      const failed = (label) => (error) => log.push([label, 'rejected', error]);
      bridge.invoke('backup_database', { name: 'e2e-large' }).then(note('backup'), failed('backup'));
      bridge.invoke('plugin:app|version').then(note('version'), failed('version'));
      bridge.invoke('plugin:window|is_decorated').then(note('window'), failed('window'));
      for (let i = 0; i < 5; i++) {
        bridge.invoke('set_config', { key: 'e2e-order', value: String(i) }).then(note('set ' + i), failed('set ' + i));
        bridge.invoke('get_config', { key: 'e2e-order' }).then(note('get ' + i), failed('get ' + i));
      }`);
    const log = await session.waitFor('return window.__e2eAnswers;', (answers) => answers.length === 13, 300000);
    const labels = log.map(([label]) => label);
    assert.deepEqual(labels.slice(0, 2).sort(), ['version', 'window'], JSON.stringify(log));
    assert.deepEqual(Object.fromEntries(log.slice(0, 2)), { version: '0.1.0', window: false });
    assert.equal(labels[2], 'backup', JSON.stringify(log));
    assert.equal(typeof log[2][1], 'string', JSON.stringify(log[2]));
    const rest = log.slice(3);
    assert.deepEqual(
      rest.map(([label]) => label),
      [0, 1, 2, 3, 4].flatMap((i) => [`set ${i}`, `get ${i}`]),
    );
    rest.filter(([label]) => label.startsWith('get')).forEach(([label, value]) => assert.equal(value, label.slice(4)));
    const name = log[2][1].split('/').pop();
    assert.deepEqual(await session.invoke('delete_backup', { name }), { ok: null });
  } finally {
    execFileSync('sqlite3', [db, 'DROP TABLE IF EXISTS e2e_ballast; VACUUM; PRAGMA wal_checkpoint(TRUNCATE);']);
  }
});

test('a large list reaches the page in pieces while shell calls answer and page timers run', async () => {
  // 40,000 products (about 20 MB of answer), written beside the running program.
  const ROWS = 40000;
  const db = join(DATA, 'app.db');
  execFileSync('sqlite3', ['-cmd', '.timeout 10000', db,
    productRows(ROWS, { id: 'flow-', store: 'flow-store', asin: 'B0FLOW', sku: 'FLOW-', title: '流式商品 "%05d" — 保温杯' })]);
  try {
    await session.execute(`const bridge = window.__ORVANTA__;
      const run = { pieces: [], ticks: 0, ticksAtFirst: null, ticksAtEnd: null, version: null, versionBeforeEnd: null };
      window.__e2eFlow = run;
      const timer = setInterval(() => { run.ticks += 1; }, 10);
      let ended = false;
      bridge.invoke('list_products', {}, {
        onRecords: (records) => {
          run.pieces.push(records.map((r) => r.sku));
          if (run.pieces.length !== 1) return;
          run.ticksAtFirst = run.ticks;
          // Sent once the first rows are in, answered before the last ones.
          bridge.invoke('plugin:app|version').then((version) => { run.version = version; run.versionBeforeEnd = !ended; });
        },
      }).then((list) => {
        ended = true;
        run.ticksAtEnd = run.ticks;
        clearInterval(timer);
        run.list = list.map((r) => r.sku);
      }, (error) => { run.error = String(error); clearInterval(timer); });`);
    const run = await session.waitFor('return window.__e2eFlow.list || window.__e2eFlow.error ? window.__e2eFlow : null;',
      (value) => value !== null, 120000);
    assert.equal(run.error, undefined, run.error);
    // Complete and in the command's order (best sellers first), whole and as the pieces gave them.
    assert.equal(run.list.length, ROWS);
    run.list.forEach((sku, i) => assert.equal(sku, `FLOW-${String(i).padStart(5, '0')}`));
    assert.ok(run.pieces.length > 10, `${run.pieces.length} pieces`);
    assert.deepEqual(run.pieces.flat(), run.list);
    // The shell answered and the page's timer ran while the pieces arrived.
    assert.equal(run.version, '0.1.0');
    assert.equal(run.versionBeforeEnd, true);
    assert.ok(run.ticksAtEnd > run.ticksAtFirst, JSON.stringify({ first: run.ticksAtFirst, end: run.ticksAtEnd }));
    // Callers that ask for no pieces still get the whole list.
    const whole = await session.executeAsync(`const done = arguments[arguments.length - 1];
      window.__ORVANTA__.invoke('list_products', {}).then((list) => done([list.length, list[0].sku, list[list.length - 1].sku]));`);
    assert.deepEqual(whole, [ROWS, 'FLOW-00000', `FLOW-${ROWS - 1}`]);

    // A request dropped after its first rows, or once all of them were in but
    // before its reply, gets no more of them and, once its reply comes (in the
    // second case after every piece, queued behind them), rejects as
    // cancelled; the answers after it still come whole.
    for (const when of ['first rows', 'all rows']) {
      const dropped = await session.executeAsync(`const done = arguments[arguments.length - 1];
        const bridge = window.__ORVANTA__;
        const controller = new AbortController();
        const seen = { pieces: 0, afterAbort: 0, aborted: false };
        let records = 0;
        // A bound on a reply that never comes, not a measure of speed.
        const unanswered = setTimeout(() => done({ ...seen, outcome: 'no reply' }), 20000);
        bridge.invoke('list_products', {}, {
          signal: controller.signal,
          onRecords: (list) => {
            seen.pieces += 1;
            records += list.length;
            if (seen.aborted) seen.afterAbort += 1;
            if (arguments[0] === 'all rows' && records < ${ROWS}) return;
            seen.aborted = true;
            controller.abort();
          },
        }).then(() => { seen.outcome = 'resolved'; }, (error) => { seen.outcome = error; })
          .then(() => {
            clearTimeout(unanswered);
            return bridge.invoke('list_products', {});
          })
          .then((list) => {
            seen.next = list.length;
            // Pieces of the dropped request still on their way would show here.
            setTimeout(() => done(seen), 500);
          });`, [when]);
      const { pieces, ...rest } = dropped;
      assert.deepEqual(rest, { afterAbort: 0, aborted: true, outcome: '请求已取消', next: ROWS }, when);
      assert.ok(when === 'first rows' ? pieces === 1 : pieces > 1, `${when}: ${pieces} pieces`);
    }

    // An object around a long list (the tax summary's regions) arrives whole
    // too, its records handed over in pieces as they come.
    execFileSync('sqlite3', ['-cmd', '.timeout 10000', db, `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999)
      INSERT INTO tax_record (id, store_id, country_code, tax_type, tax_rate, gross_sales, currency, period)
      SELECT printf('flow-tax-%05d', i), 'flow-store', 'DE', 'VAT', 0.19, 1000, 'EUR', printf('P%05d', i) FROM n;`]);
    const summary = await session.invoke('tax_summary', {});
    assert.equal(summary.ok.regions.length, 10000);
    assert.ok(Math.abs(summary.ok.totalVat - 10000 * (1000 - 1000 / 1.19)) < 1e-3, String(summary.ok.totalVat));
    const regions = await session.executeAsync(`const done = arguments[arguments.length - 1];
      const pieces = [];
      window.__ORVANTA__.invoke('tax_summary', {}, { onRecords: (records) => pieces.push(records.map((r) => r.period)) })
        .then((whole) => done({ pieces: pieces.length, periods: pieces.flat(), whole: whole.regions.map((r) => r.period),
          keys: Object.keys(whole), totalVat: whole.totalVat }), (error) => done({ error: String(error) }));`);
    assert.equal(regions.error, undefined, regions.error);
    assert.ok(regions.pieces > 1, `${regions.pieces} pieces`);
    assert.deepEqual(regions.periods, regions.whole);
    assert.equal(regions.whole.length, 10000);
    assert.deepEqual(regions.keys, ['totalVat', 'facilitatedVat', 'selfDeclareVat', 'regions']);
    assert.equal(regions.totalVat, summary.ok.totalVat);
  } finally {
    execFileSync('sqlite3', ['-cmd', '.timeout 10000', db,
      "DELETE FROM product WHERE store_id = 'flow-store'; DELETE FROM tax_record WHERE store_id = 'flow-store';"]);
  }
});

test('two large lists in flight at once each get their own complete list and their own pieces', async () => {
  // 30,000 products and 30,000 inventory rows, numbered in each list's own order
  // (products by units sold, best first; inventory by SKU).
  const ROWS = 30000;
  const db = join(DATA, 'app.db');
  execFileSync('sqlite3', ['-cmd', '.timeout 10000', db, `${productRows(ROWS, {
    id: 'pair-product-', store: 'pair-store', asin: 'B0PAIR', sku: 'PAIR-P-', title: '并行商品 %05d' })}
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${ROWS - 1})
    INSERT INTO inventory_item (id, store_id, sku, asin, available, inbound, reserved, daily_sales, updated_at)
    SELECT printf('pair-inventory-%05d', i), 'pair-store', printf('PAIR-I-%05d', i), printf('B0PAIR%05d', i),
           i, 0, 0, 1.5, '2026-01-01 00:00:00' FROM n;`]);
  try {
    await session.execute(`const bridge = window.__ORVANTA__;
      const runs = {};
      window.__e2ePair = runs;
      for (const cmd of ['list_products', 'list_inventory']) {
        const run = { pieces: [] };
        runs[cmd] = run;
        bridge.invoke(cmd, {}, { onRecords: (records) => run.pieces.push(records.map((r) => r.id)) })
          .then((list) => { run.list = list.map((r) => r.id); }, (error) => { run.error = String(error); });
      }`);
    // Until both are settled: how many records each has had so far.
    const runs = await session.waitFor(`const runs = window.__e2ePair;
      if (Object.values(runs).every((run) => run.list || run.error)) return runs;
      return Object.fromEntries(Object.entries(runs).map(([cmd, run]) => [cmd, run.pieces.flat().length]));`,
    (value) => Object.values(value).every((run) => typeof run === 'object'), 120000);
    for (const [cmd, kind] of [['list_products', 'product'], ['list_inventory', 'inventory']]) {
      const run = runs[cmd];
      assert.equal(run.error, undefined, `${cmd}: ${run.error}`);
      assert.equal(run.list.length, ROWS, cmd);
      const stray = run.list.findIndex((id, i) => id !== `pair-${kind}-${String(i).padStart(5, '0')}`);
      assert.equal(stray, -1, `${cmd}: record ${stray} is ${run.list[stray]}`);
      // Each list's pieces carry its own records only, all of them, in order.
      assert.ok(run.pieces.length > 1, `${cmd}: ${run.pieces.length} pieces`);
      assert.deepEqual(run.pieces.flat(), run.list, cmd);
    }
  } finally {
    execFileSync('sqlite3', ['-cmd', '.timeout 10000', db,
      "DELETE FROM product WHERE store_id = 'pair-store'; DELETE FROM inventory_item WHERE store_id = 'pair-store';"]);
  }
});

test('events travel from the page through the native side and back', async () => {
  const payload = await session.executeAsync(`const done = arguments[arguments.length - 1];
    window.__ORVANTA__.listen('e2e:ping', (event) => done(event.payload))
      .then(() => window.__ORVANTA__.emit('e2e:ping', { n: 1, text: '你好' }))
      .catch((error) => done({ error: String(error) }));`);
  assert.deepEqual(payload, { n: 1, text: '你好' });
});

test('the opener refuses addresses outside http, https, mailto and tel', async () => {
  const answer = await session.invoke('plugin:opener|open_url', { url: 'file:///etc/passwd' });
  assert.ok(typeof answer.err === 'string' && answer.err.startsWith('Not allowed to open url'), JSON.stringify(answer));
});

test('closing the window hides it and the program stays', async () => {
  assert.deepEqual(await session.invoke('plugin:window|is_visible'), { ok: true });
  assert.deepEqual(await session.invoke('plugin:window|close'), { ok: null });
  assert.deepEqual(await session.invoke('plugin:window|is_visible'), { ok: false });
  assert.deepEqual(await session.invoke('get_current_role'), { ok: 'finance' });
});

test('the data directory holds the database at version 17 and the vault key', () => {
  assert.ok(existsSync(join(DATA, 'app.db')), 'app.db');
  assert.ok(existsSync(join(DATA, '.vault_key')), '.vault_key');
  const version = execFileSync('sqlite3', [join(DATA, 'app.db'), 'PRAGMA user_version;']).toString().trim();
  assert.equal(version, '17');
});
