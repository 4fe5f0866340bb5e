# Functions for driving the Windows program as a user does, sourced by the
# window's end-to-end test and its benchmark: an X display of its own, the
# program under Wine on it, a real drag from a separate drag source, and the
# clipboard to read back what the program shows. drag_files notes the moment
# of the drop in $out/drop.ns (nanoseconds).
# Needs: root, wine_run, out (a work folder), linux_build.

# shellcheck source=../x-display.sh
. "$root/tools/x-display.sh"

stop_desktop() {
  [ -z "${program_pid:-}" ] || kill "$program_pid" 2>/dev/null || true
  [ -z "${source_pid:-}" ] || kill "$source_pid" 2>/dev/null || true
  [ -z "${xvfb_pid:-}" ] || kill "$xvfb_pid" 2>/dev/null || true
}

# Starts the program under Wine on the display and waits for its window;
# sets window_id.
start_program() {  # exe
  # A Wine server that a program without a display started (a console
  # program, an installer, wineboot) would never show the window: the
  # program gets a server of its own that knows the display.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  KALVORAN_WINE_DISPLAY=$DISPLAY "$wine_run" "$1" >"$out/program.log" 2>&1 &
  program_pid=$!
  window_id=$(timeout 180 xdotool search --sync --onlyvisible --name '^Kalvoran$' | head -n 1) \
    || { echo "the program's window did not appear" >&2; cat "$out/program.log" >&2; return 1; }
  # Give Wine and Qt the moment to paint the first frame.
  sleep 2
}

# The centre of the crimson arrow on the screen: where a user drops.
find_drop_point() {
  import -window root "$out/screen.png"
  drop_x= drop_y=
  read -r drop_x drop_y < <(convert "$out/screen.png" -fuzz 3% -fill black +opaque '#DC143C' \
    -fill white -opaque '#DC143C' -trim -format '%[fx:int(page.x+w/2)] %[fx:int(page.y+h/2)]\n' \
    info:) || true
  [ -n "$drop_y" ] || { echo "no crimson arrow on the screen" >&2; return 1; }
}

# A real X11 drag: the drag source, a separate Linux program, starts the drag
# on a button press; the pointer then moves through XTEST onto the drop point.
drag_files() {  # file...
  "$linux_build/tests/windows/kalvoran-drag-source" "$@" >"$out/drag.out" 2>&1 &
  source_pid=$!
  local source_id
  source_id=$(timeout 30 xdotool search --sync --onlyvisible --name '^kalvoran-drag-source$' \
    | head -n 1)
  # The source sits in the bottom right corner, clear of the program's window.
  xdotool windowmove --sync "$source_id" 880 620
  sleep 0.5
  xdotool mousemove --sync 940 680 mousedown 1
  sleep 0.5
  local step
  for step in $(seq 1 20); do
    xdotool mousemove $((940 + (drop_x - 940) * step / 20)) $((680 + (drop_y - 680) * step / 20))
    sleep 0.05
  done
  sleep 0.5
  date +%s%N >"$out/drop.ns"
  xdotool mouseup 1
  for _ in $(seq 100); do
    grep -q '^dropped' "$out/drag.out" && break
    sleep 0.1
  done
  kill "$source_pid" 2>/dev/null || true
  wait "$source_pid" 2>/dev/null || true
  source_pid=
}

# What Ctrl+C copies from a window, as text: the pointer rests at a point of
# the window, the window gets the focus, and the keys are sent to it.
copy_from() {  # x, y, keys before the copy...
  xdotool mousemove --sync "$1" "$2"
  shift 2
  # Without a window manager the focus is not always reported back, so
  # nothing here waits for it.
  xdotool click 1
  sleep 0.5
  # xclip stays to serve what it set; it must not hold the caller's output.
  printf '' | xclip -selection clipboard >/dev/null 2>&1
  timeout 10 xdotool key "$@" ctrl+c
  sleep 1
  timeout 10 xclip -o -selection clipboard 2>/dev/null | tr -d '\r'
}
