#!/usr/bin/env bash
# The real program on a real X server: a stroke drawn with X input events,
# saved with Ctrl+S into the lecture named on the command line, and read back
# by the command-line tool.
# Usage: gui_smoke_test.sh MIRVANE MIRVANE_CLI
set -euo pipefail
mirvane=$1
cli=$2
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "gui smoke test: $*" >&2; exit 1; }

# A display number nobody uses.
display=""
for n in $(seq 140 199); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free display number"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# A lecture of one second of sound and no drawing.
lecture="$work/lecture.lec"
MIRVANE_AUDIO=simulated "$cli" record "$lecture" --seconds 1 >/dev/null
before=$(stat -c %Y.%s "$lecture")

export MIRVANE_AUDIO=simulated XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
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
[ "$(stat -c %Y.%s "$lecture")" != "$before" ] || fail "Ctrl+S did not save the lecture"
sleep 0.3

info=$("$cli" info --events "$lecture")
echo "$info" | grep -q '"boardCount":1' || fail "unexpected lecture: $info"
events=$(echo "$info" | grep -o '"events":[0-9]*' | head -n 1 | cut -d: -f2)
# A stroke is a press, drags, a release and the end-of-action marker.
[ "${events:-0}" -ge 4 ] || fail "the stroke did not come back: $info"
echo "$info" | grep -q '"kind":1,"phase":1' || fail "no pen press among the Events: $info"
echo "gui smoke test: $events Events saved and read back"
