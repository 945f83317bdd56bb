#!/usr/bin/env bash
# The Debian package CPack builds: its name and version from the package
# information, its run-time dependencies, and the install tree under /usr.
# Usage: package_test.sh <build dir> <version>
set -uo pipefail
build=$1 version=$2
id=com.halvorn.orvanta
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
arch=$(dpkg --print-architecture)
deb="$work/orvanta_${version}_${arch}.deb"
[ -f "$deb" ] || { ls "$work" >&2; echo "FAIL: no $deb" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "orvanta" ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "Maintainer"
[[ "$(field Description)" == *"亚马逊跨境多店运营驾驶舱"* ]] || fail "Description: $(field Description)"
depends=$(field Depends)
for needed in fonts-noto-cjk libwebkit2gtk-4.1-0 libgtk-3-0 libayatana-appindicator3-1 libsqlite3-0 libcurl4 \
  libssl3 libicu72 libbrotli1 libuuid1 libfmt9 libspdlog1.10-fmt9; do
  [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] || fail "Depends lacks $needed: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/orvanta ./usr/bin/orvanta-mcp ./usr/share/applications/$id.desktop \
  ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/32x32/apps/$id.png \
  ./usr/share/icons/hicolor/128x128/apps/$id.png ./usr/share/icons/hicolor/256x256/apps/$id.png; do
  grep -qxF "$path" <<<"$contents" || fail "package lacks $path"
done
outside=$(grep -v '^\./usr/' <<<"$contents" | grep -vx '\./' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

# The packaged programs run and say their version.
dpkg-deb -x "$deb" "$work/root"
for program in orvanta orvanta-mcp; do
  [ "$(env -i "$work/root/usr/bin/$program" --version)" = "$program $version" ] || fail "packaged $program --version"
done

[ $failures -eq 0 ] && echo "package: all checks passed"
exit $((failures > 0))
