// Checks the UI's command wrappers against the command table as
// orvanta_contract_dump prints it: every wrapper names a command the table
// serves with argument keys the command reads, and every record the wrappers
// pass or receive has exactly the C++ record's keys (nested records and
// enumeration names included).
//
//   node check_wrappers.mjs <orvanta_contract_dump> <src/commands> <ui/src/services/api.ts>
//
// A wrapper is a call `call<Result>('command', { key: value, ... })` in the
// wrappers file. It passes only keys the command reads and every key the
// command requires; a record argument (a value of an object type, also when
// passed as `compact({ ...value })`) has the C++ record's keys.

import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const ts = require('typescript');

const OPTIONS = {
  target: ts.ScriptTarget.ES2022,
  module: ts.ModuleKind.ESNext,
  moduleResolution: ts.ModuleResolutionKind.Bundler,
  jsx: ts.JsxEmit.ReactJSX,
  strict: true,
  skipLibCheck: true,
  noEmit: true,
  types: [],
};

// Problems found, as readable lines; none when the wrappers match. Each
// command of the contract carries its argument keys (see addRowKeys).
export function checkWrappers(contract, apiFile) {
  const program = ts.createProgram([apiFile], OPTIONS);
  const checker = program.getTypeChecker();
  const source = program.getSourceFile(apiFile);
  if (!source) return [`cannot read ${apiFile}`];
  const problems = [];
  const compared = new Set();

  const nonNull = (type) => checker.getNonNullableType(type);
  const isObject = (type) => (type.flags & ts.TypeFlags.Object) !== 0 && !checker.isArrayType(type);
  const recordLike = (type) => {
    const value = nonNull(type);
    if (checker.isArrayType(value)) return recordLike(checker.getTypeArguments(value)[0]);
    return isObject(value) && checker.getPropertiesOfType(value).length > 0;
  };
  const holdsRecord = (t) =>
    typeof t === 'object' && (t.record !== undefined || holdsRecord(t.optional ?? t.array ?? t.map ?? ''));

  function compare(expected, type, where) {
    // No answer yet: the page must be ready for null, whatever it hopes for beside.
    if (expected === 'null') {
      const admitsNull = (t) => (t.flags & (ts.TypeFlags.Null | ts.TypeFlags.Void | ts.TypeFlags.Any | ts.TypeFlags.Unknown)) !== 0;
      if (!admitsNull(type) && !(type.isUnion() && type.types.some(admitsNull)))
        problems.push(`${where}: C++ has no value, the page ${checker.typeToString(type)}`);
      return;
    }
    if (typeof expected !== 'object') {
      if (isObject(nonNull(type)) && expected !== 'json')
        problems.push(`${where}: C++ has ${expected}, the page ${checker.typeToString(type)}`);
      return;
    }
    if (expected.optional !== undefined) return compare(expected.optional, nonNull(type), where);
    if (expected.map !== undefined) return;
    if (expected.array !== undefined) {
      const list = nonNull(type);
      if (!checker.isArrayType(list)) {
        problems.push(`${where}: C++ has a list, the page ${checker.typeToString(type)}`);
        return;
      }
      return compare(expected.array, checker.getTypeArguments(list)[0], `${where}[]`);
    }
    if (expected.enum !== undefined) return compareEnum(expected.enum, nonNull(type), where);
    compareRecord(expected.record, nonNull(type), where);
  }

  function compareEnum(names, type, where) {
    const members = type.isUnion() ? type.types : [type];
    if (!members.every((member) => member.isStringLiteral())) return;
    const page = members.map((member) => member.value);
    const missing = names.filter((name) => !page.includes(name));
    const extra = page.filter((name) => !names.includes(name));
    if (missing.length || extra.length)
      problems.push(`${where}: names differ (C++ only: ${list(missing)}; page only: ${list(extra)})`);
  }

  function compareRecord(name, type, where) {
    const fields = contract.records[name];
    if (!fields) {
      problems.push(`${where}: no record ${name} in the contract`);
      return;
    }
    if (!isObject(type) || checker.getPropertiesOfType(type).length === 0) {
      problems.push(`${where}: C++ has the record ${name}, the page ${checker.typeToString(type)}`);
      return;
    }
    const seen = `${name}:${checker.typeToString(type)}`;
    if (compared.has(seen)) return;
    compared.add(seen);
    const properties = new Map(checker.getPropertiesOfType(type).map((p) => [p.name, p]));
    const keys = fields.map((field) => field.key);
    const missing = keys.filter((key) => !properties.has(key));
    const extra = [...properties.keys()].filter((key) => !keys.includes(key));
    if (missing.length || extra.length)
      problems.push(
        `${where}: keys of ${name} differ from ${checker.typeToString(type)} (C++ only: ${list(missing)}; page only: ${list(extra)})`,
      );
    for (const field of fields) {
      const property = properties.get(field.key);
      if (property && holdsRecord(field.type)) compare(field.type, checker.getTypeOfSymbol(property), `${where}.${field.key}`);
    }
  }

  // The type a wrapper passes under one argument key.
  function argumentType(value) {
    if (ts.isCallExpression(value) && value.expression.getText(source) === 'compact') {
      const [object] = value.arguments;
      if (object && ts.isObjectLiteralExpression(object) && object.properties.length === 1) {
        const [only] = object.properties;
        if (ts.isSpreadAssignment(only)) return checker.getTypeAtLocation(only.expression);
      }
    }
    return checker.getTypeAtLocation(value);
  }

  function wrapperName(node) {
    const names = [];
    for (let at = node.parent; at; at = at.parent) {
      if ((ts.isPropertyAssignment(at) || ts.isVariableDeclaration(at)) && at.name) names.unshift(at.name.getText(source));
    }
    return names.join('.') || 'a wrapper';
  }

  function checkCall(node) {
    const where = wrapperName(node);
    const [nameNode, argsNode] = node.arguments;
    if (!nameNode || !ts.isStringLiteral(nameNode)) {
      problems.push(`${where}: the command name is no string literal`);
      return;
    }
    const command = contract.commands[nameNode.text];
    if (!command) {
      problems.push(`${where}: command "${nameNode.text}" does not exist`);
      return;
    }
    const resultType = node.typeArguments?.[0] ? checker.getTypeFromTypeNode(node.typeArguments[0]) : undefined;
    if (resultType) compare(command.result, resultType, `${where} (${nameNode.text}) answer`);

    const passed = new Map();
    if (argsNode && ts.isObjectLiteralExpression(argsNode)) {
      for (const property of argsNode.properties) {
        if (ts.isShorthandPropertyAssignment(property))
          passed.set(property.name.text, checker.getTypeAtLocation(property.name));
        else if (ts.isPropertyAssignment(property) && !ts.isComputedPropertyName(property.name))
          passed.set(property.name.getText(source).replace(/^['"]|['"]$/g, ''), argumentType(property.initializer));
        else problems.push(`${where} (${nameNode.text}): an argument is no plain key`);
      }
    } else if (argsNode) {
      problems.push(`${where} (${nameNode.text}): the arguments are no object literal`);
    }
    const keys = command.keys ?? [];
    keys.forEach((key, i) => {
      const expected = command.params[i];
      if (!passed.has(key)) {
        if (typeof expected !== 'object' || expected.optional === undefined)
          problems.push(`${where} (${nameNode.text}): leaves out the required key "${key}"`);
      } else if (holdsRecord(expected) || recordLike(passed.get(key))) {
        compare(expected, passed.get(key), `${where} (${nameNode.text}) argument ${key}`);
      }
    });
    for (const key of passed.keys())
      if (!keys.includes(key)) problems.push(`${where} (${nameNode.text}): passes "${key}", which the command does not read`);
  }

  const visit = (node) => {
    if (ts.isCallExpression(node) && ts.isIdentifier(node.expression) && node.expression.text === 'call') checkCall(node);
    ts.forEachChild(node, visit);
  };
  visit(source);
  return problems;
}

// The argument keys of every row of the command table, as the rows in the
// command sources give them: row<&function>("name", {"key", ...}) (or
// command<&function>(...)). The keys pair with the function's parameters in order.
export function rowKeys(sourceDir) {
  const keys = new Map();
  for (const file of readdirSync(sourceDir).filter((name) => name.endsWith('.cpp') || name.endsWith('.hpp'))) {
    const text = readFileSync(join(sourceDir, file), 'utf8');
    for (const row of text.matchAll(/(?:command|row)<&[\w:]+>\(\s*"(\w+)"\s*(?:,\s*\{([^}]*)\})?/g))
      keys.set(row[1], [...(row[2] ?? '').matchAll(/"(\w+)"/g)].map((key) => key[1]));
  }
  return keys;
}

// Adds each command's argument keys to the contract; problems when a row is
// not found or its keys do not pair with the parameters.
export function addRowKeys(contract, sourceDir) {
  const keys = rowKeys(sourceDir);
  const problems = [];
  for (const [name, command] of Object.entries(contract.commands)) {
    command.keys = keys.get(name) ?? [];
    if (!keys.has(name)) problems.push(`no row for ${name} found in ${sourceDir}`);
    else if (command.keys.length !== command.params.length)
      problems.push(`the row of ${name} names ${command.keys.length} key(s) for ${command.params.length} parameter(s)`);
  }
  return problems;
}

function list(names) {
  return names.length ? names.join(', ') : 'none';
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [dump, commandSources, apiFile] = process.argv.slice(2);
  if (!dump || !commandSources || !apiFile) {
    console.error('usage: check_wrappers.mjs <orvanta_contract_dump> <src/commands> <api.ts>');
    process.exit(2);
  }
  const contract = JSON.parse(execFileSync(dump, { encoding: 'utf8', maxBuffer: 64 << 20 }));
  const problems = addRowKeys(contract, commandSources);
  if (problems.length === 0) problems.push(...checkWrappers(contract, apiFile));
  for (const problem of problems) console.error(problem);
  if (problems.length > 0) process.exit(1);
  console.log(`command wrappers match the command table (${Object.keys(contract.commands).length} commands)`);
}
