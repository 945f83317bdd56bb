#!/usr/bin/env bash
# The desktop program on a virtual display with a session bus of its own:
# one instance per data folder (a second launch brings the running window to
# the front and exits 0; a second process off the bus stops before touching
# the folder and says why in a dialog; another data folder is another
# instance), the window class the desktop entry names, closing without and
# with a tray host, SIGTERM and SIGINT, no core dump, and no tray files left behind.
# Usage: instance_test.sh <orvanta> <fake StatusNotifierWatcher> <desktop entry> <32x32 icon>
set -uo pipefail
app=$1 watcher=$2 desktop=$3 icon=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-instance.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
wait_for() {  # wait_for <seconds> <command...>
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 30 test -s "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >"$work/wm.log" 2>&1 &
pids+=($!)
dbus-daemon --session --fork --nopidfile --print-address=4 --print-pid=5 4>"$work/bus" 5>"$work/bus.pid"
pids+=($(cat "$work/bus.pid"))
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")

mkdir -p "$work/data" "$work/runtime" "$work/tmp"
chmod 700 "$work/runtime"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
unset ORVANTA_AUTOMATION ORVANTA_BENCH
data="$XDG_DATA_HOME/com.halvorn.orvanta"

launch() {  # launch <name>: starts the program in the background, sets $launched
  "$app" >"$work/$1.out" 2>"$work/$1.err" &
  launched=$!
  pids+=($launched)
}
window_of() { xdotool search --all --onlyvisible --pid "$1" --name '^Orvanta$' 2>/dev/null | head -n1; }
visible() { [ -n "$(window_of "$1")" ]; }
hidden() { kill -0 "$1" 2>/dev/null && [ -z "$(window_of "$1")" ]; }
started() { visible "$1" && [ "$(sqlite3 "$data/app.db" 'PRAGMA user_version;' 2>/dev/null)" = 17 ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }
status_of() { wait "$1"; echo $?; }

# ---- One instance per data folder -------------------------------------------
launch first
first=$launched
wait_for 180 started "$first" || { cat "$work/first.err" >&2; echo "FAIL: the first launch did not start" >&2; exit 1; }
window=$(window_of "$first")

# The window's class is the one the desktop entry names.
wm_class=$(xprop -id "$window" WM_CLASS)
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[[ -n "$startup_class" && "$wm_class" == *"\"$startup_class\""* ]] \
  || fail "StartupWMClass '$startup_class' is not the window's class: $wm_class"

# A second launch on the same bus brings the minimised window back and exits 0.
xdotool windowminimize "$window"
wait_for 30 hidden "$first" || fail "the window did not minimise"
timeout 120 "$app" >"$work/second.out" 2>"$work/second.err"
second=$?
[ $second -eq 0 ] || fail "the second launch ended with $second: $(cat "$work/second.err")"
wait_for 30 visible "$first" || fail "the second launch did not bring the window back"
kill -0 "$first" 2>/dev/null || fail "the first instance ended"

# Off the bus, a second process stops before it touches the folder: a staged
# restore waiting there is left for the running instance.
sqlite3 "$data/app.db" ".backup '$data/restore-staging.db'"
db_before=$(sha256sum <"$data/app.db")
# It says why on standard error and in a dialog, and ends with 1 once the dialog is closed.
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" launch third
third=$launched
refusal() { xdotool search --all --onlyvisible --pid "$third" --name '^Orvanta$' 2>/dev/null | head -n1; }
refused() { [ -n "$(refusal)" ]; }
if wait_for 120 refused; then
  dialog=$(refusal)
  xprop -id "$dialog" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG \
    || fail "the refusal is not a dialog: $(xprop -id "$dialog" _NET_WM_WINDOW_TYPE)"
  wmctrl -i -c "$dialog"
else
  fail "a second process off the bus showed no dialog"
fi
wait_for 60 ended "$third" || fail "closing the refusal dialog left the process running"
code=$(status_of "$third")
[ "$code" = 1 ] || fail "a second process off the bus ended with $code"
grep -q "正被另一个 Orvanta 进程使用" "$work/third.err" || fail "no clear message: $(cat "$work/third.err")"
[ "$(wc -l <"$work/third.err")" -eq 1 ] || fail "more than the message on standard error: $(cat "$work/third.err")"
[ -f "$data/restore-staging.db" ] || fail "the second process took over the staged restore"
[ "$(sha256sum <"$data/app.db")" = "$db_before" ] || fail "the second process changed app.db"
rm -f "$data/restore-staging.db"
kill -0 "$first" 2>/dev/null || fail "the first instance ended"

# Another data folder on the same bus is another instance: it opens its own
# folder in a window of its own instead of handing over to the first one.
other_data="$work/other/com.halvorn.orvanta"
XDG_DATA_HOME="$work/other" launch other
other=$launched
other_started() { visible "$other" && [ "$(sqlite3 "$other_data/app.db" 'PRAGMA user_version;' 2>/dev/null)" = 17 ]; }
wait_for 180 other_started || fail "a start on another data folder did not open it: $(cat "$work/other.err")"
kill -0 "$other" 2>/dev/null || fail "a start on another data folder ended: $(cat "$work/other.err")"
wmctrl -i -c "$(window_of "$other")"
wait_for 60 ended "$other" || fail "the instance of the other folder did not end"
kill -0 "$first" 2>/dev/null || fail "the first instance ended"

# ---- Closing without a tray host ends the program with 0 ---------------------
wmctrl -i -c "$window"
wait_for 60 ended "$first" || fail "closing without a tray host left the program running"
code=$(status_of "$first")
[ "$code" = 0 ] || fail "closing without a tray host ended with $code: $(cat "$work/first.err")"

# ---- With a tray host, closing hides the window; SIGTERM ends with 0 -------------
"$watcher" 2>"$work/watcher.log" &
pids+=($!)
wait_for 30 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.GetNameOwner org.kde.StatusNotifierWatcher || fail "the watcher did not start"
launch tray
tray=$launched
wait_for 180 started "$tray" || fail "the launch with a tray host did not start"
wmctrl -i -c "$(window_of "$tray")"
wait_for 30 hidden "$tray" || fail "closing with a tray host did not hide the window"
# Run from the build tree, the icon's pixels sit in the runtime folder while the program runs.
[ -n "$(find "$work/runtime" -mindepth 1 -maxdepth 1 -name 'orvanta-tray-*')" ] || fail "no tray icon folder in the runtime folder"
sleep 1
kill -0 "$tray" 2>/dev/null || fail "closing with a tray host ended the program"
kill -TERM "$tray"
wait_for 60 ended "$tray" || fail "SIGTERM left the program running"
code=$(status_of "$tray")
[ "$code" = 0 ] || fail "SIGTERM ended the program with $code: $(cat "$work/tray.err")"

# ---- SIGINT ends with 0 --------------------------------------------------------
# Installed, the icon theme has the program's icon and the tray names it: no files at all.
mkdir -p "$work/share/icons/hicolor/32x32/apps"
cp "$icon" "$work/share/icons/hicolor/32x32/apps/com.halvorn.orvanta.png"
XDG_DATA_DIRS="$work/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" launch interrupted
interrupted=$launched
wait_for 180 started "$interrupted" || fail "the last launch did not start"
[ -z "$(find "$work/runtime" "$work/tmp" -mindepth 1 -name 'orvanta-tray*')" ] || fail "the installed icon was written out"
kill -INT "$interrupted"
wait_for 60 ended "$interrupted" || fail "SIGINT left the program running"
code=$(status_of "$interrupted")
[ "$code" = 0 ] || fail "SIGINT ended the program with $code: $(cat "$work/interrupted.err")"

# The tray icon's files went with the programs; none ever went to TMPDIR.
leftovers=$(find "$work/runtime" "$work/tmp" -mindepth 1 -name 'orvanta-tray*')
[ -z "$leftovers" ] || fail "tray files left: $leftovers"

# ---- No core dump, even where core files are allowed ---------------------------
mkdir -p "$work/cores"
# Started as an installed program (no tray files for the abort to leave behind).
(cd "$work/cores" && ulimit -c unlimited && XDG_DATA_DIRS="$work/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" \
  exec "$app") >"$work/crashed.out" 2>"$work/crashed.err" &
crashed=$!
pids+=($crashed)
wait_for 180 started "$crashed" || fail "the launch to crash did not start"
kill -ABRT "$crashed"
wait_for 60 ended "$crashed" || fail "SIGABRT left the program running"
{ wait "$crashed"; } 2>/dev/null
pattern=$(cat /proc/sys/kernel/core_pattern)
if [[ "$pattern" != \|* && "$pattern" != */* ]]; then
  cores=$(find "$work/cores" -mindepth 1)
  [ -z "$cores" ] || fail "the program left a core dump: $cores"
else
  echo "instance: core files go to '$pattern' here, not checked" >&2
fi

[ $failures -eq 0 ] && echo "instance: all checks passed"
exit $((failures > 0))
