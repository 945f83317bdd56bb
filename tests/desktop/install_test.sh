#!/usr/bin/env bash
# `cmake --install` honours DESTDIR and the prefix and installs exactly the
# two programs, the desktop entry, the hicolor icons and the metainfo; the
# desktop entry and the metainfo pass Debian's validators.
# Usage: install_test.sh <build dir> <version>
set -uo pipefail
build=$1 version=$2
id=com.halvorn.orvanta
prefix=/opt/orvanta
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR="$work/root" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }
root="$work/root$prefix"

expected="bin/orvanta
bin/orvanta-mcp
share/applications/$id.desktop
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/metainfo/$id.metainfo.xml"
actual=$(cd "$work/root" && find . -type f -o -type l | sed "s|^\./${prefix#/}/||" | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files:
$actual
expected:
$expected"

for program in orvanta orvanta-mcp; do
  [ -x "$root/bin/$program" ] || fail "$program is not executable"
  [ "$(env -i "$root/bin/$program" --version)" = "$program $version" ] || fail "$program --version"
done

for size in 32 128 256; do
  file "$root/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size," \
    || fail "icon of ${size}x${size} has another size"
done

desktop="$root/share/applications/$id.desktop"
desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || fail "desktop-file-validate: $(cat "$work/desktop.log")"
[ -s "$work/desktop.log" ] && fail "desktop-file-validate had remarks: $(cat "$work/desktop.log")"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Name)" = "Orvanta" ] || fail "Name"
[ "$(key Exec)" = "orvanta" ] || fail "Exec"
[ "$(key Icon)" = "$id" ] || fail "Icon"
[ "$(key 'Comment\[zh_CN\]')" = "亚马逊跨境多店运营驾驶舱" ] || fail "Comment[zh_CN]"
[ -n "$(key Comment)" ] && [ -n "$(key Categories)" ] && [ -n "$(key StartupWMClass)" ] \
  || fail "Comment, Categories and StartupWMClass are set"

metainfo="$root/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/metainfo.log" 2>&1 \
  || fail "appstreamcli validate: $(cat "$work/metainfo.log")"
grep -q "<id>$id</id>" "$metainfo" || fail "metainfo id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launchable"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo release"
grep -q "<metadata_license>CC0-1.0</metadata_license>" "$metainfo" || fail "metadata license"
grep -q "<project_license>LicenseRef-proprietary</project_license>" "$metainfo" || fail "project license"

[ $failures -eq 0 ] && echo "install tree: all checks passed"
exit $((failures > 0))
