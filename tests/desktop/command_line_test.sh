#!/usr/bin/env bash
# --help and --version of both programs answer at once, in an empty
# environment (no display, bus or home); an unknown option is one line on
# standard error and status 2; other words change nothing.
# Usage: command_line_test.sh <orvanta-mcp> <version> [<orvanta>]
set -uo pipefail
bridge=$1 version=$2 app=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run <program> <args...>: sets status, out, err.
run() {
  env -i "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

for program in "$bridge" ${app:+"$app"}; do
  name=$(basename "$program")

  run "$program" --version
  [ $status -eq 0 ] && [ "$out" = "$name $version" ] && [ -z "$err" ] \
    || fail "$name --version: status $status, out '$out', err '$err'"

  for args in "--help" "word --help" "--help --version"; do
    # shellcheck disable=SC2086
    run "$program" $args
    [ $status -eq 0 ] && [[ "$out" == "用法: $name "* ]] && [ -z "$err" ] \
      || fail "$name $args: status $status, out '$out', err '$err'"
  done
  grep -q -- '--version' "$work/out" || fail "$name --help names --version"

  for option in --bogus -x - --HELP; do
    run "$program" "$option"
    [ $status -eq 2 ] && [ -z "$out" ] && [ "$(wc -l <"$work/err")" -eq 1 ] && [[ "$err" == *"'$option'"* ]] \
      || fail "$name $option: status $status, out '$out', err '$err'"
  done
  # Everything after "--" is no option.
  run "$program" -- --help
  [ $status -ne 0 ] && [[ "$out" != "用法"* ]] || fail "$name -- --help: status $status, out '$out'"
done

# Other words change nothing: the bridge still wants its two variables.
run "$bridge" some words
[ $status -eq 2 ] && [ "$err" = "orvanta-mcp: 缺少 ORVANTA_MCP_PORT / ORVANTA_MCP_TOKEN，退出" ] \
  || fail "orvanta-mcp with words: status $status, err '$err'"
grep -q ORVANTA_MCP_PORT <("$bridge" --help) && grep -q ORVANTA_MCP_TOKEN <("$bridge" --help) \
  || fail "orvanta-mcp --help names both variables"

# ...and the desktop program still needs its display.
if [ -n "$app" ]; then
  run "$app" some-file
  [ $status -eq 101 ] && [[ "$err" == *"cannot open the display"* ]] \
    || fail "orvanta with a word and no display: status $status, err '$err'"
fi

[ $failures -eq 0 ] && echo "command line: all checks passed"
exit $((failures > 0))
