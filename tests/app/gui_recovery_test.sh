#!/usr/bin/env bash
# The real program on a real X server, killed while it records: strokes drawn
# with X input events during a recording of about 20 s into a lecture opened
# from a file, then kill -9. The next start asks about the lecture; Return
# answers Yes, Ctrl+S saves it, and the command-line tool reads it back:
# every stroke, the same Events the journal holds, and the sound up to a
# second before the kill.
# Usage: gui_recovery_test.sh MIRVANE MIRVANE_CLI
set -euo pipefail
mirvane=$1
cli=$2
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "gui recovery test: $*" >&2; [ -s "$work/mirvane.log" ] && tail -n 20 "$work/mirvane.log" >&2; exit 1; }

. "$(dirname "$0")/xdisplay.sh"
start_xvfb

export MIRVANE_AUDIO=simulated XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
recovery="$XDG_DATA_HOME/Mirvane/Mirvane/recovery"

# The base: one second of sound, no drawing.
lecture="$work/lecture.lec"
"$cli" record "$lecture" --seconds 1 >/dev/null
base_chunks=$("$cli" info "$lecture" | grep -o '"chunks":[0-9]*' | cut -d: -f2)

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The first visible window whose name matches, or nothing after 10 s.
wait_window() { # pattern [max_width]
  local w
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null || true); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      if [ -z "${2:-}" ] || [ "$WIDTH" -le "$2" ]; then echo "$w"; return 0; fi
    done
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

QT_QPA_PLATFORM=xcb "$mirvane" "$lecture" >"$work/mirvane.log" 2>&1 &
app_pid=$!
window=$(wait_window "^Mirvane - lecture.lec") || fail "no main window appeared"
# Past the splash, which takes the first press for itself.
sleep 1.5
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"
x0=$((X + 150))
y0=$((Y + 250))

xdotool mousemove "$x0" "$y0"
xdotool key r
started=$(now_ms)
strokes=8
for s in $(seq "$strokes"); do
  sleep 1.5
  x=$((x0 + 40 * s))
  xdotool mousemove "$x" "$y0" mousedown 1
  for i in 1 2 3 4; do
    xdotool mousemove $((x + 5 * i)) $((y0 + 30 * i))
    sleep 0.05
  done
  xdotool mouseup 1
done
sleep 5
killed=$(now_ms)
kill -9 "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
elapsed=$((killed - started))

journal=$(ls "$recovery"/*.journal 2>/dev/null | head -n 1)
[ -n "$journal" ] || fail "no journal in $recovery after the kill"
# What the journal holds, read by the tool, before the program takes it on.
"$cli" recover "$journal" "$work/journal.lec" >/dev/null || fail "recover could not read the journal"
"$cli" info --events "$work/journal.lec" >"$work/journal.json"

QT_QPA_PLATFORM=xcb "$mirvane" >"$work/mirvane.log" 2>&1 &
app_pid=$!
question=$(wait_window "^Mirvane$" 900) || fail "no recovery question appeared"
sleep 1.5
xdotool windowfocus --sync "$question" 2>/dev/null || true
xdotool key Return
window=$(wait_window "^Mirvane - lecture.lec") || fail "the lecture was not recovered"
before=$(stat -c %Y.%s "$lecture")
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key ctrl+s
for _ in $(seq 100); do
  [ "$(stat -c %Y.%s "$lecture")" != "$before" ] && break
  sleep 0.1
done
[ "$(stat -c %Y.%s "$lecture")" != "$before" ] || fail "Ctrl+S did not save the recovered lecture"
sleep 0.3
info=$("$cli" info --events "$lecture")

[ "$info" = "$(cat "$work/journal.json")" ] || fail "the saved lecture is not what the journal holds"
downs=$(echo "$info" | grep -o '"kind":1,"phase":1' | wc -l)
ups=$(echo "$info" | grep -o '"kind":1,"phase":3' | wc -l)
marks=$(echo "$info" | grep -o '"kind":12,' | wc -l)
[ "$downs" -eq "$strokes" ] && [ "$ups" -eq "$strokes" ] && [ "$marks" -eq "$strokes" ] ||
  fail "$downs presses, $ups releases, $marks end marks for $strokes strokes: $info"
chunks=$(echo "$info" | grep -o '"chunks":[0-9]*' | cut -d: -f2)
# Every chunk up to a second before the kill; the recording began no earlier
# than the R key was sent, and X's delivery and the device's start may take
# a few tenths more.
low=$((base_chunks + (elapsed - 1000) / 100 - 3))
[ "$chunks" -ge "$low" ] || fail "$chunks chunks after $elapsed ms of recording on $base_chunks, expected at least $low"
echo "gui recovery test: $strokes strokes and $chunks chunks came back after a kill at $elapsed ms"
