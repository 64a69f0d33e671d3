# Sourced by the GUI scripts: a private Xvfb on a display it picks itself,
# so that scripts started at once never share a server.
# Needs $work (a scratch folder) and a fail function; sets DISPLAY and xvfb_pid.
start_xvfb() {
  mkfifo "$work/displayfd"
  # -noreset: without a client left (no window manager) the server would reset
  # after each xdotool call and refuse a program connecting meanwhile.
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local number=""
  read -r -t 20 number <"$work/displayfd" || true
  [ -n "$number" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$number"
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}
