// The record generator on a small contract: the type of each kind of C++
// member, the layout's notes and their checks, and the staleness check of the
// checked-in files.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { compareRecords, generateRecords, HEADER, REGENERATE, writeRecords } from './gen_records.mjs';

const field = (key, type, presence = 'required', extra = {}) => ({ key, type, presence, ...extra });
const ROLE = { enum: ['boss', 'viewer'], name: 'Role' };

const CONTRACT = {
  commands: {
    list_items: { params: [{ optional: 'string' }], result: { array: { record: 'Item' } } },
    save_item: { params: ['string', { record: 'ItemInput' }], result: 'null' },
    get_role: { params: [], result: ROLE },
  },
  records: {
    Item: [
      field('id', 'string'),
      field('name', { optional: 'string' }, 'optional'),
      field('deletedAt', { optional: 'string' }, 'optional', { omitWhenNull: true }),
      field('count', 'number'),
      field('done', 'boolean'),
      field('status', 'string'),
      field('tags', { array: { record: 'Tag' } }),
      field('scope', { optional: { array: 'string' } }, 'optional'),
      field('marks', { array: { optional: 'number' } }),
      field('owner', ROLE),
      field('raw', 'json'),
    ],
    Tag: [field('label', 'string')],
    ItemInput: [
      field('name', 'string'),
      field('note', { optional: 'string' }, 'optional'),
      field('size', 'number', 'defaulted'),
      field('kind', 'string'),
      field('amounts', { map: 'number' }, 'defaulted'),
      field('tag', { optional: { record: 'Tag' } }, 'optional'),
    ],
  },
};

const LAYOUT = {
  'items.ts': {
    comment: 'Items.',
    reexport: { './extra': ['ItemNote'] },
    entries: [
      { names: 'ItemStatus', values: ['open', 'done'] },
      { record: 'Item', comment: 'One item.', fields: { status: { names: 'ItemStatus', open: true, comment: 'Open.' } } },
      { names: 'ItemKind', values: ['big', "it's"] },
      { record: 'ItemInput', fields: { kind: { names: 'ItemKind' } } },
    ],
  },
  'common.ts': { entries: [{ enumeration: 'Role' }, { record: 'Tag', as: 'ItemTag' }] },
};

const clone = (value) => structuredClone(value);

test('writes each member type, argument and answer alike', () => {
  const files = generateRecords(CONTRACT, LAYOUT);
  assert.deepEqual([...files.keys()], ['items.ts', 'common.ts']);
  assert.equal(
    files.get('items.ts'),
    `${HEADER}
// Items.

import type { ItemTag, Role } from './common';
export type { ItemNote } from './extra';

export type ItemStatus = 'open' | 'done';

// One item.
export interface Item {
  id: string;
  name: string | null;
  deletedAt?: string;
  count: number;
  done: boolean;
  // Open.
  status: ItemStatus | (string & {});
  tags: ItemTag[];
  scope: string[] | null;
  marks: (number | null)[];
  owner: Role;
  raw: unknown;
}

export type ItemKind = 'big' | 'it\\'s';

export interface ItemInput {
  name: string;
  note?: string;
  size?: number;
  kind: ItemKind;
  amounts?: Record<string, number>;
  tag?: ItemTag;
}
`,
  );
  assert.equal(
    files.get('common.ts'),
    `${HEADER}

export type Role = 'boss' | 'viewer';

export interface ItemTag {
  label: string;
}
`,
  );
});

const LAYOUT_PROBLEMS = [
  [
    'a record in no file',
    (c, l) => ((c.records.Extra = [field('x', 'string')]), (c.commands.get_extra = { params: [], result: { record: 'Extra' } })),
    /the record Extra is in no file of records_layout\.mjs/,
  ],
  ['an enumeration in no file', (c, l) => l['common.ts'].entries.shift(), /the enumeration Role is in no file/],
  ['a record the contract lacks', (c, l) => l['common.ts'].entries.push({ record: 'Gone' }), /no record Gone in the contract/],
  ['a note on a key the record lacks', (c, l) => (c.records.Item[5].key = 'state'), /Item has no key "status"/],
  ['a closed name list on an answer', (c, l) => delete l['items.ts'].entries[1].fields.status.open, /Item\.status: an answer's text may carry any word/],
  ['a name list on a number', (c, l) => (c.records.ItemInput[3].type = 'number'), /ItemInput\.kind: a name list fits a text, not "number"/],
  ['one name declared twice', (c, l) => l['common.ts'].entries.push({ names: 'ItemKind', values: [] }), /ItemKind is declared in both items\.ts and common\.ts/],
  [
    'a record both passed and answered with optional keys',
    (c) => (c.commands.echo = { params: [{ record: 'Item' }], result: 'null' }),
    /Item is both an argument and an answer, and its optional keys differ/,
  ],
];

for (const [name, change, expected] of LAYOUT_PROBLEMS) {
  test(`refuses ${name}`, () => {
    const contract = clone(CONTRACT);
    const layout = clone(LAYOUT);
    change(contract, layout);
    assert.throws(() => generateRecords(contract, layout), expected);
  });
}

// Runs the staleness check on freshly written files after `change` edits the directory.
function staleness(change) {
  const dir = mkdtempSync(join(tmpdir(), 'records-'));
  try {
    const files = generateRecords(CONTRACT, LAYOUT);
    writeRecords(files, dir);
    writeFileSync(join(dir, 'extra.ts'), 'export interface ItemNote {\n  text: string;\n}\n');
    change(dir);
    return compareRecords(files, dir, 'records');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const edit = (dir, file, from, to) => {
  const text = readFileSync(join(dir, file), 'utf8');
  assert.ok(text.includes(from));
  writeFileSync(join(dir, file), text.replace(from, to));
};

test('the staleness check passes fresh files and ignores hand-written ones', () => {
  assert.deepEqual(
    staleness(() => {}),
    [],
  );
});

const STALE = [
  ['a key edited by hand', (dir) => edit(dir, 'items.ts', 'note?: string', 'note: string'), 'records/items.ts is stale'],
  ['one byte of white space', (dir) => edit(dir, 'common.ts', '}\n', '}\n\n'), 'records/common.ts is stale'],
  ['a file removed', (dir) => rmSync(join(dir, 'common.ts')), 'records/common.ts is missing'],
  [
    'a generated file the layout dropped',
    (dir) => writeFileSync(join(dir, 'old.ts'), `${HEADER}\n`),
    'records/old.ts is generated but no longer in records_layout.mjs',
  ],
];

for (const [name, change, expected] of STALE) {
  test(`the staleness check catches ${name}`, () => {
    assert.deepEqual(staleness(change), [`${expected}: regenerate with \`${REGENERATE}\``]);
  });
}
