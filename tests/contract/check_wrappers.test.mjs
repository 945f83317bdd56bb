// The wrapper check against a small fixture: clean as it is, and failing for
// each kind of drift between the wrappers and the command table.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { checkWrappers } from './check_wrappers.mjs';

const FIXTURE = new URL('./fixture/', import.meta.url);
const CONTRACT = JSON.parse(readFileSync(new URL('contract.json', FIXTURE), 'utf8'));

// Runs the check on a copy of the fixture with one file's text or the contract changed.
function check({ file, from, to, contract = (c) => c } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'wrappers-'));
  try {
    cpSync(FIXTURE, dir, { recursive: true });
    if (file) {
      const text = readFileSync(join(dir, file), 'utf8');
      assert.ok(text.includes(from), `${file} holds ${from}`);
      writeFileSync(join(dir, file), text.replace(from, to));
    }
    return checkWrappers(contract(structuredClone(CONTRACT)), join(dir, 'api.ts'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function renameKey(record, from, to) {
  return (c) => {
    c.records[record].find((field) => field.key === from).key = to;
    return c;
  };
}

test('the fixture matches its contract', () => {
  assert.deepEqual(check(), []);
});

const DRIFTS = [
  ['a wrapper names a command the table lacks', { file: 'api.ts', from: "'list_items'", to: "'list_item'" }, /"list_item" does not exist/],
  ['the table drops a command', { contract: (c) => (delete c.commands.get_role, c) }, /"get_role" does not exist/],
  ['a page record renames a key', { file: 'types.ts', from: '  name: string | null;', to: '  title: string | null;' }, /Item.*C\+\+ only: name; page only: title/],
  ['a C++ record renames a key', { contract: renameKey('Item', 'id', 'itemId') }, /C\+\+ only: itemId; page only: id/],
  ['a nested record differs', { file: 'types.ts', from: '  label: string;', to: '  text: string;' }, /tags\[\]: keys of Tag/],
  ['an input record differs', { contract: renameKey('ItemInput', 'note', 'notes') }, /argument input: keys of ItemInput/],
  ['an input record is no longer passed', { file: 'api.ts', from: 'compact({ ...input })', to: 'input.name' }, /passes 0 record argument\(s\), the command reads 1/],
  ['a list becomes a single record', { file: 'api.ts', from: 'call<Item[]>', to: 'call<Item>' }, /answers a list/],
  ['an enumeration name differs', { contract: (c) => ((c.commands.get_role.result.enum[1] = 'reader'), c) }, /C\+\+ only: reader; page only: viewer/],
];

for (const [name, drift, expected] of DRIFTS) {
  test(`fails when ${name}`, () => {
    const problems = check(drift);
    assert.equal(problems.length, 1, problems.join('\n'));
    assert.match(problems[0], expected);
  });
}
