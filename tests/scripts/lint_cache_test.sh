#!/usr/bin/env bash
# The clang-tidy cache of scripts/lint (through scripts/lint-tidy), on a small
# tree of its own with one source: a run on main fills the cache and the next
# one checks nothing again. Then, each on a branch from main, one file that
# clang-tidy reads changes so that the source has a finding, and every run
# must report it. The changes are those that no key held: a .clang-tidy of a
# subfolder (which scripts/lint did not count as a change of the rules
# either), code that only clang compiles (#ifdef __clang__), and headers that
# only clang (#ifdef __clang__) or only clang-tidy's ExtraArgs include.
# Usage: lint_cache_test.sh <source-dir>
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# ESLint is the UI's, which this tree has not: a stand-in that finds nothing.
mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/npx"
chmod +x "$work/bin/npx"
export PATH="$work/bin:$PATH"
unset ORVANTA_LINT_TIDY GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
export GIT_AUTHOR_NAME=lint GIT_AUTHOR_EMAIL=lint@localhost GIT_COMMITTER_NAME=lint GIT_COMMITTER_EMAIL=lint@localhost

# The tree: the lint scripts and layout rules of the source tree, checks of
# its own, a subfolder whose .clang-tidy only inherits, and a compile command
# as CMake writes it (GCC's, which knows neither __clang__ nor the ExtraArgs).
make_tree() {
  local tree=$1
  mkdir -p "$tree/scripts" "$tree/src/sub" "$tree/build" "$tree/ui" "$tree/tests" "$tree/bench" "$tree/fuzz"
  cp "$source_dir/scripts/lint" "$source_dir/scripts/lint-tidy" "$tree/scripts/"
  cp "$source_dir/.clang-format" "$tree/"
  printf 'build/\n' >"$tree/.gitignore"
  cat >"$tree/.clang-tidy" <<'EOF'
Checks: '-*,modernize-use-nullptr'
WarningsAsErrors: '*'
HeaderFilterRegex: '/src/'
ExtraArgs: ['-std=c++2b', '-DLINT_FIXTURE_EXTRA']
EOF
  printf 'InheritParentConfig: true\n' >"$tree/src/sub/.clang-tidy"
  cat >"$tree/src/sub/a.cpp" <<'EOF'
#ifdef __clang__
#include "clang_only.hpp"
int* seen_by_clang = nullptr;
#endif
#ifdef LINT_FIXTURE_EXTRA
#include "extra.hpp"
#endif

void stop() { return; }
EOF
  printf '#pragma once\ninline int* clang_only = nullptr;\n' >"$tree/src/sub/clang_only.hpp"
  printf '#pragma once\ninline int* extra = nullptr;\n' >"$tree/src/sub/extra.hpp"
  cat >"$tree/build/compile_commands.json" <<EOF
[{"directory": "$tree/build", "file": "$tree/src/sub/a.cpp",
  "command": "/usr/bin/c++ -std=c++23 -o a.o -c $tree/src/sub/a.cpp"}]
EOF
  (cd "$tree" && git init -q -b main && git add -A && git commit -qm main)
}

# Runs lint on the tree; its output is in $out, its status in $status.
lint() {
  out=$("$1/scripts/lint" build 2>&1)
  status=$?
}

# Each case: a name, the file changed, its new content, the check that then finds something.
cases=(
  "subfolder rules|src/sub/.clang-tidy|InheritParentConfig: true
Checks: 'readability-redundant-control-flow'|readability-redundant-control-flow"
  "code only clang compiles|src/sub/a.cpp|#ifdef __clang__
#include \"clang_only.hpp\"
int* seen_by_clang = 0;
#endif
#ifdef LINT_FIXTURE_EXTRA
#include \"extra.hpp\"
#endif

void stop() { return; }|modernize-use-nullptr"
  "header only clang includes|src/sub/clang_only.hpp|#pragma once
inline int* clang_only = 0;|modernize-use-nullptr"
  "header only the ExtraArgs include|src/sub/extra.hpp|#pragma once
inline int* extra = 0;|modernize-use-nullptr"
)

tree="$work/tree"
make_tree "$tree"
lint "$tree"
if [ $status -ne 0 ] || ! grep -q 'clang-tidy on 1 of 1 compile commands (0 passed before' <<<"$out"; then
  echo "FAIL: the first run on main did not check the source and pass: $out" >&2
  exit 1
fi
lint "$tree"
if [ $status -ne 0 ] || ! grep -q 'clang-tidy on 0 of 1 compile commands (1 passed before unchanged' <<<"$out"; then
  echo "FAIL: the second run on main checked again what passed: $out" >&2
  exit 1
fi

# Each change on a branch of its own, from main, whose check is in the cache.
for case in "${cases[@]}"; do
  IFS='|' read -r -d '' name file content check <<<"$case"
  check=${check%$'\n'}
  git -C "$tree" checkout -q -B change main
  printf '%s\n' "$content" >"$tree/$file"
  # A finding is never remembered: the next run reports it again.
  for run in 1 2; do
    lint "$tree"
    if [ $status -eq 0 ] || ! grep -qF "[$check" <<<"$out"; then
      fail "$name: run $run after changing $file did not report $check: $out"
    fi
  done
  git -C "$tree" checkout -q -f main
done

if [ $failures -gt 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "lint cache: ${#cases[@]} changes reported"
