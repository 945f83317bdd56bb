#!/usr/bin/env bash
# Both programs are built hardened as Debian builds its packages: position
# independent, relocations read-only after start (RELRO) and bound at start
# (BIND_NOW), a stack protector (__stack_chk_fail) and fortified libc calls
# (__*_chk). A Debug build has no fortified calls: the optimiser is off.
# Usage: hardening_test.sh <build-type> <program>...
set -uo pipefail
build_type=$1
shift
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for program in "$@"; do
  name=$(basename "$program")
  header=$(readelf -hW "$program") || { fail "$name: not an ELF file"; continue; }
  dynamic=$(readelf -dW "$program")
  segments=$(readelf -lW "$program")
  imports=$(readelf --dyn-syms -W "$program" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')

  grep -Eq 'Type:[[:space:]]+DYN' <<<"$header" || fail "$name: not position independent"
  grep -q 'GNU_RELRO' <<<"$segments" || fail "$name: no RELRO segment"
  grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "$name: not linked with BIND_NOW"
  grep -qx '__stack_chk_fail' <<<"$imports" || fail "$name: no stack protector (__stack_chk_fail)"
  if [ "$build_type" != Debug ]; then
    # No pipe into `grep -q`: it stops reading at the first match, and under
    # pipefail the writer's SIGPIPE would fail the check on a busy machine.
    fortified=$(grep -Ex '__[a-z0-9_]+_chk' <<<"$imports" | grep -vx '__stack_chk_fail')
    [ -n "$fortified" ] || fail "$name: no fortified libc calls (__*_chk)"
  fi
done

if [ $failures -gt 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "hardening: $# programs checked"
