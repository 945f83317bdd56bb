// The wrapper check against a small fixture: clean as it is, and failing for
// each kind of drift between the wrappers and the command table.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { addRowKeys, checkWrappers } from './check_wrappers.mjs';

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

test('reads the argument keys of the table rows', () => {
  const dir = mkdtempSync(join(tmpdir(), 'rows-'));
  try {
    writeFileSync(
      join(dir, 'items.cpp'),
      `return {
        command<&list_items>("list_items", {"storeId"}),
        command<&save_item>("save_item", {"id",
                                         "input"}, Mode::Async),
        command<&get_role>("get_role"),
      };`,
    );
    const contract = structuredClone(CONTRACT);
    assert.deepEqual(addRowKeys(contract, dir), ['no row for get_item found in ' + dir]);
    assert.deepEqual(contract.commands.save_item.keys, ['id', 'input']);
    assert.deepEqual(contract.commands.get_role.keys, []);
    contract.commands.get_role.params.push('string');
    assert.match(addRowKeys(contract, dir).join('\n'), /the row of get_role names 0 key\(s\) for 1 parameter\(s\)/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

const DRIFTS = [
  ['a wrapper names a command the table lacks', { file: 'api.ts', from: "'list_items'", to: "'list_item'" }, /"list_item" does not exist/],
  ['the table drops a command', { contract: (c) => (delete c.commands.get_role, c) }, /"get_role" does not exist/],
  ['a page record renames a key', { file: 'types.ts', from: '  name: string | null;', to: '  title: string | null;' }, /Item.*C\+\+ only: name; page only: title/],
  ['a C++ record renames a key', { contract: renameKey('Item', 'id', 'itemId') }, /C\+\+ only: itemId; page only: id/],
  ['a nested record differs', { file: 'types.ts', from: '  label: string;', to: '  text: string;' }, /tags\[\]: keys of Tag/],
  ['an input record differs', { contract: renameKey('ItemInput', 'note', 'notes') }, /argument input: keys of ItemInput/],
  ['a record argument becomes a text', { file: 'api.ts', from: 'compact({ ...input })', to: 'input.name' }, /argument input: C\+\+ has the record ItemInput, the page string/],
  ['a wrapper renames an argument key', { file: 'api.ts', from: '{ storeId }', to: '{ storeID: storeId }' }, /passes "storeID", which the command does not read/],
  ['the command gains a required key', { contract: (c) => ((c.commands.get_role.keys = ['kind']), (c.commands.get_role.params = ['string']), c) }, /leaves out the required key "kind"/],
  ['a list becomes a single record', { file: 'api.ts', from: 'call<Item[]>', to: 'call<Item>' }, /answer: C\+\+ has a list/],
  ['an enumeration name differs', { contract: (c) => ((c.commands.get_role.result.enum[1] = 'reader'), c) }, /C\+\+ only: reader; page only: viewer/],
];

for (const [name, drift, expected] of DRIFTS) {
  test(`fails when ${name}`, () => {
    const problems = check(drift);
    assert.equal(problems.length, 1, problems.join('\n'));
    assert.match(problems[0], expected);
  });
}
