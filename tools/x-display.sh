# An X display of its own on Xvfb for the tests that drive a real window,
# sourced: start_display starts it, keeps its process in xvfb_pid and
# exports DISPLAY. Needs: out (a work folder).

start_display() {
  rm -f "$out/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$out/display" ] && break
    sleep 0.1
  done
  [ -s "$out/display" ] || { echo "Xvfb did not start" >&2; cat "$out/xvfb.log" >&2; return 1; }
  export DISPLAY=:$(head -n 1 "$out/display")
}
