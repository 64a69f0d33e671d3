#!/usr/bin/env bash
# The real program on a real X server: --help and --version without a display,
# the first window fitting the screen, a stroke drawn with X input events,
# saved with Ctrl+S into the lecture named on the command line, and read back
# by the command-line tool. Then a recording during which Tab is pressed and
# the board window's title bar is clicked, saved with Ctrl+S while it goes
# on, stopped and saved again: both files must hold what the clock says.
# Usage: gui_smoke_test.sh MIRVANE MIRVANE_CLI SCREENCOLUMN [openbox]
# With openbox, that window manager runs on the display first.
set -euo pipefail
mirvane=$1
cli=$2
screencolumn=$3
window_manager=${4:-}
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "gui smoke test${window_manager:+ under $window_manager}: $*" >&2; [ -s "$work/mirvane.log" ] && tail -n 20 "$work/mirvane.log" >&2; exit 1; }

# --help and --version answer on the terminal, with no display to open a window on.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$mirvane" --help) || fail "--help failed"
grep -q '^usage: mirvane' <<<"$help" || fail "--help printed no usage: $help"
grep -q 'R, S, P' <<<"$help" || fail "--help printed no keys: $help"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$mirvane" --version) || fail "--version failed"
grep -qx 'mirvane [0-9][0-9.]*' <<<"$version" || fail "--version printed '$version'"

. "$(dirname "$0")/xdisplay.sh"
start_xvfb

case "$window_manager" in
  "") ;;
  openbox)
    openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm_pid=$!
    # Running once its own windows exist: the display had none before.
    for _ in $(seq 100); do
      [ -n "$(xdotool search --classname '' 2>/dev/null)" ] && break
      kill -0 "$wm_pid" 2>/dev/null || fail "openbox exited: $(cat "$work/wm.log")"
      sleep 0.1
    done
    ;;
  *) fail "unknown window manager: $window_manager" ;;
esac

# A lecture of one second of sound and no drawing.
lecture="$work/lecture.lec"
MIRVANE_AUDIO=simulated XDG_DATA_HOME="$work/data" "$cli" record "$lecture" --seconds 1 >/dev/null
before=$(stat -c %Y.%s "$lecture")

export MIRVANE_AUDIO=simulated XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=xcb "$mirvane" "$lecture" >"$work/mirvane.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 100); do
  window=$(xdotool search --name "^Mirvane - lecture.lec" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "mirvane exited: $(cat "$work/mirvane.log")"
  sleep 0.1
done
[ -n "$window" ] || fail "no main window appeared"
# Past the splash, which takes the first press for itself.
sleep 1.5
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

# The board window sits at the top left of the window area.
eval "$(xdotool getwindowgeometry --shell "$window")"
# A first run: the window within nine tenths of the screen, about its middle.
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
[ "$WIDTH" -le $((screen_w * 9 / 10)) ] && [ "$HEIGHT" -le $((screen_h * 9 / 10)) ] ||
  fail "the main window is ${WIDTH}x${HEIGHT} on a ${screen_w}x${screen_h} screen"
off_x=$((X + WIDTH / 2 - screen_w / 2))
off_y=$((Y + HEIGHT / 2 - screen_h / 2))
[ "${off_x#-}" -le 60 ] && [ "${off_y#-}" -le 60 ] ||
  fail "the main window at ${X},${Y} is not centred on the screen"
x0=$((X + 150))
y0=$((Y + 250))
xdotool mousemove "$x0" "$y0" mousedown 1
for i in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((x0 + 20 * i)) $((y0 + 8 * i))
  sleep 0.05
done
xdotool mouseup 1
sleep 0.3
xdotool key --window "$window" ctrl+s 2>/dev/null || xdotool key ctrl+s

for _ in $(seq 100); do
  [ "$(stat -c %Y.%s "$lecture")" != "$before" ] && break
  sleep 0.1
done
[ "$(stat -c %Y.%s "$lecture")" != "$before" ] || fail "Ctrl+S after the stroke did not save the lecture"
sleep 0.3

info=$("$cli" info --events "$lecture")
echo "$info" | grep -q '"boardCount":1' || fail "unexpected lecture: $info"
events=$(echo "$info" | grep -o '"events":[0-9]*' | head -n 1 | cut -d: -f2)
# A stroke is a press, drags, a release and the end-of-action marker.
[ "${events:-0}" -ge 4 ] || fail "the stroke did not come back: $info"
echo "$info" | grep -q '"kind":1,"phase":1' || fail "no pen press among the Events: $info"
echo "gui smoke test: $events Events saved and read back"

chunks_of() { "$cli" info "$lecture" | grep -o '"chunks":[0-9]*' | head -n 1 | cut -d: -f2; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Ctrl+S, then until the file has changed.
save() {
  local was
  was=$(stat -c %Y.%s "$lecture")
  xdotool key ctrl+s
  for _ in $(seq 100); do
    [ "$(stat -c %Y.%s "$lecture")" != "$was" ] && return 0
    sleep 0.1
  done
  fail "Ctrl+S did not save the lecture ($1)"
}
# The frames recorded between two moments, within what X's delivery of the
# keys and the device's 100 ms chunks can move them.
near() { # chunks expected_ms slack_frames
  local d=$(($1 - $2 / 100))
  [ "${d#-}" -le "$3" ]
}

# The board window's title bar is Qt's drawing: the blue rows right above
# the white board, in a column away from the stroke.
column_x=$((X + 100))
title_rows=$("$screencolumn" "$column_x" "$Y" $((Y + 250)) | awk '
  $4 - $2 > 60 && $4 > 128 { if (first == "") first = $1; last = $1; next }
  first != "" { exit }
  END { if (first != "") print first, last }')
[ -n "$title_rows" ] || fail "no title bar of a board window above the board"
read -r title_top title_bottom <<<"$title_rows"
title_y=$(((title_top + title_bottom) / 2))

before_recording=$(chunks_of)
xdotool mousemove $((X + 100)) $((Y + 250))
xdotool key r
started=$(now_ms)
sleep 0.8
xdotool key Tab
sleep 0.5
xdotool mousemove "$column_x" "$title_y" click 1
sleep 0.5
xdotool mousemove $((X + 100)) $((Y + 250))
save_asked=$(now_ms)
save "while recording"
saved_at=$(now_ms)
while_recording=$(chunks_of)
# Written during the recording: what was there when the sound block began.
low=$((before_recording + (save_asked - started) / 100 - 3))
high=$((before_recording + (saved_at - started) / 100 + 3))
[ "$while_recording" -ge "$low" ] && [ "$while_recording" -le "$high" ] ||
  fail "saved while recording: $while_recording chunks, expected $low..$high"
sleep 1
xdotool key s
stopped=$(now_ms)
sleep 0.3
save "after S"
total=$(chunks_of)
near $((total - before_recording)) $((stopped - started)) 3 ||
  fail "the recording kept $((total - before_recording)) chunks in $((stopped - started)) ms: Tab, the title bar or the save stopped it"
echo "gui smoke test${window_manager:+ under $window_manager}: $((total - before_recording)) chunks recorded through Tab, a title-bar click and a save"
