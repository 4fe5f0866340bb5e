#!/usr/bin/env bash
# The packaged program as a Windows user meets it, under Wine on an X display
# of its own: the zip is unpacked, kalvoran.exe starts with the Windows
# platform plugin, a screenshot of its window is kept, two price files are
# dragged onto the drop area from a separate drag-source process, then again
# while another Wine process holds the first one's target as Excel does, and
# last a file that another Wine process holds without sharing. Between
# them, with the window open and "HWG trennen" chosen by the access keys,
# "Senden an"'s command line hands a file to the window, and the file
# dialog, opened and cancelled, leaves no QtProject key in the registry.
# Checks: the target files are byte for byte those of the Linux build, the
# log shows the Windows paths, a held target or input ends the run with the
# system's German text and the way out in the log, the file after it is
# named, and the window after the failed drop differs from the one after
# the good drop and shows the failure in crimson. kalvoran-run.exe from the same zip runs a
# conversion as a scheduled job would and reports it as JSON Lines.
# Usage: window-end-to-end.sh ZIP CORE-WINDOWS-BUILD LINUX-BUILD
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
zip=$(realpath "$1")
core_build=$(cd "$2" && pwd)
linux_build=$(cd "$3" && pwd)
wine_run=$root/tools/windows/wine.sh
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine-prefix}
out=$root/build-windows/window-e2e
# shellcheck source=wine-desktop.sh
. "$root/tools/windows/wine-desktop.sh"

rm -rf "$out"
mkdir -p "$out"
(cd "$out" && cmake -E tar xf "$zip")
exe=$(find "$out" -name kalvoran.exe | head -n 1)
[ -n "$exe" ] || { echo "no kalvoran.exe in $zip" >&2; exit 1; }

# C:\kalvoran-window-e2e is this folder.
work=$WINEPREFIX/drive_c/kalvoran-window-e2e
win='C:\kalvoran-window-e2e'
rm -rf "$work"
mkdir -p "$work/in" "$work/linux"
# shellcheck source=price-records.sh
. "$root/tools/windows/price-records.sh"
for number in 11 12 13; do pd2012_record $number 07; printf '\r\n'; done >"$work/in/PL2012.DAT"
for number in 21 22; do pd2009_record $number 01; printf '\n'; done >"$work/in/PL2009.DAT"
cp "$work/in/PL2012.DAT" "$work/in/HELD.DAT"
"$linux_build/cli/kalvoran-run" --target "$work/linux" "$work/in/PL2012.DAT" \
  "$work/in/PL2009.DAT" >/dev/null

. "$root/tools/windows/checks.sh"

# kalvoran-run.exe from the same zip, as a scheduled job runs it. It comes
# after the window: a console program started first would start Wine's
# server without the display, and the window would never show.
check_console_program() {
  echo "== kalvoran-run.exe from $(basename "$zip"): a console program beside kalvoran.exe"
  run_exe=$(dirname "$exe")/kalvoran-run.exe
  if [ ! -f "$run_exe" ]; then
    fail "no kalvoran-run.exe beside kalvoran.exe in $zip"
  else
    x86_64-w64-mingw32-objdump -p "$run_exe" | grep 'Subsystem.*(Windows CUI)' >/dev/null \
      || fail "kalvoran-run.exe is no console program"
    mkdir -p "$work/run"
    rc=0
    "$wine_run" "$run_exe" --json --target "$win\\run" "$win\\in\\PL2012.DAT" "$win\\in" \
      >"$out/run.jsonl" 2>"$out/run.err" || rc=$?
    [ "$rc" = 3 ] || fail "kalvoran-run.exe: exit status $rc, expected 3 (a folder was dropped)"
    cmp -s "$work/run/PL2012.DAT.csv" "$work/linux/PL2012.DAT.csv" \
      || fail "kalvoran-run.exe: PL2012.DAT.csv differs from the Linux build's"
    tail -n 1 "$out/run.jsonl" | tr -d '\r' \
      | grep '^{"event":"summary","run":"finished","exit_status":3,' >/dev/null \
      || fail "kalvoran-run.exe: no summary of a finished run: $(tail -n 1 "$out/run.jsonl")"
  fi
}

trap 'kill "${keeper:-}" 2>/dev/null || true; stop_desktop' EXIT
start_display
echo "== kalvoran.exe from $(basename "$zip") on display $DISPLAY"
start_program "$exe"
import -window root "$out/kalvoran-window.png"
echo "   screenshot: $out/kalvoran-window.png"
find_drop_point

echo "== two price files dragged onto the drop area"
drag_files "$work/in/PL2012.DAT" "$work/in/PL2009.DAT"
for name in PL2012.DAT.csv PL2009.DAT.csv; do
  for _ in $(seq 100); do
    cmp -s "$work/linux/$name" "$work/in/$name" && break
    sleep 0.2
  done
  cmp -s "$work/linux/$name" "$work/in/$name" || fail "$name differs from the Linux build's"
done
sleep 1
# The log lies below the drop area.
log=$(copy_from "$drop_x" $((drop_y + 150)) ctrl+a)
for line in "Datei \"$win\\in\\PL2012.DAT\" wird bearbeitet" \
            "Schreibe Zeilen in Datei $win\\in\\PL2012.DAT.csv." \
            "2 Zeilen in Datei $win\\in\\PL2009.DAT.csv geschrieben." \
            "Job done!"; do
  grep -Fqx "$line" <<<"$log" || fail "the log lacks the line: $line"
done
echo "$log" >"$out/log.txt"
echo "   log: $out/log.txt"

echo "== \"Senden an\" with the window open, after \"HWG trennen\" by the access keys"
cp "$work/in/PL2012.DAT" "$work/in/SENDEN.DAT"
xdotool mousemove --sync "$drop_x" $((drop_y + 150)) click 1
sleep 0.5
for key in alt+z h h; do
  timeout 10 xdotool key "$key"
  sleep 0.5
done
# "Senden an" starts the program with the file's path, as here.
rc=0
KALVORAN_WINE_DISPLAY=$DISPLAY timeout 60 "$wine_run" "$exe" "$win\\in\\SENDEN.DAT" \
  >"$out/second-start.log" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "the second start ended with status $rc, expected 0"
for _ in $(seq 100); do
  compgen -G "$work/in/SENDEN.DAT_*.csv" >/dev/null && break
  sleep 0.2
done
compgen -G "$work/in/SENDEN.DAT_*.csv" >/dev/null \
  || fail "the open window did not convert the handed-over file with its settings (HWG trennen)"
[ ! -e "$work/in/SENDEN.DAT.csv" ] || fail "the handed-over file was converted with the defaults"
windows=$(xdotool search --onlyvisible --name '^Kalvoran' | wc -l)
[ "$windows" = 1 ] || fail "$windows Kalvoran windows after the second start, expected 1"
# Back to one file per input for the checks below.
for key in alt+z h i; do
  timeout 10 xdotool key "$key"
  sleep 0.5
done

echo "== the file dialog stores nothing in the registry"
xdotool mousemove --sync "$drop_x" "$drop_y" click 1
sleep 3
timeout 10 xdotool key Escape
sleep 2
if "$wine_run" reg query 'HKCU\Software\QtProject' >"$out/reg-query.txt" 2>&1; then
  fail "the file dialog left HKEY_CURRENT_USER\\Software\\QtProject: $(tr -d '\r' <"$out/reg-query.txt")"
fi

# The holder runs in its own Wine process and lets go when its input ends:
# when the process keeping the pipe open is gone. (A descriptor of this
# script would be inherited by xclip, which stays to serve the clipboard.)
hold() {  # Windows path
  rm -f "$out/hold.in" "$out/hold.out"
  mkfifo "$out/hold.in"
  "$wine_run" "$core_build/tests/cli/kalvoran-hold-file.exe" "$1" \
    <"$out/hold.in" >"$out/hold.out" &
  holder=$!
  sleep 600 >"$out/hold.in" &
  keeper=$!
  for _ in $(seq 300); do
    grep -q held "$out/hold.out" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "could not hold $1"
}
release() {
  kill "$keeper"
  wait "$holder" || fail "the holder ended with an error"
}
# The crimson pixels of a picture: the frame and the arrow, and any text in
# crimson.
crimson_pixels() {
  convert "$1" -fuzz 12% -fill black +opaque '#DC143C' -fill white -opaque '#DC143C' \
    -format '%[fx:int(mean*w*h)]' info:
}
# The system's German text for a sharing violation: Windows' or Wine's.
held_text='(Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen Prozess verwendet wird|Freigabeverletzung)\.'
win_pattern=${win//\\/\\\\}

echo "== a target that another Wine process holds, as Excel holds an open list"
xdotool mousemove --sync 1 1
sleep 0.5
import -window root "$out/after-good-drop.png"
cp "$work/in/PL2012.DAT.csv" "$out/PL2012.DAT.csv.before"
hold "$win\\in\\PL2012.DAT.csv"
drag_files "$work/in/PL2012.DAT" "$work/in/PL2009.DAT"
sleep 3
xdotool mousemove --sync 1 1
sleep 0.5
import -window root "$out/after-failed-drop.png"
echo "   screenshots: $out/after-good-drop.png $out/after-failed-drop.png"
log=$(copy_from "$drop_x" $((drop_y + 150)) ctrl+a)
release
echo "$log" >"$out/log-held-target.txt"
grep -Eq "^Wir haben ein Problem: Datei \"${win_pattern}\\\\in\\\\PL2012\.DAT\.csv\" kann nicht erstellt werden\. $held_text .* Datei \"PL2012\.DAT\.csv\" ist in einem anderen Programm geöffnet \(zum Beispiel Excel\)\. Schließen Sie sie dort und ziehen Sie die Datei erneut auf den Pfeil\.$" \
  <<<"$log" || fail "the log lacks the failure with its way out: $(tail -n 3 <<<"$log")"
[ "$(tail -n 1 <<<"$log")" = "Datei \"$win\\in\\PL2009.DAT\" wird nicht bearbeitet." ] \
  || fail "the file after the failure is not named: $(tail -n 1 <<<"$log")"
differing=$(compare -metric AE "$out/after-good-drop.png" "$out/after-failed-drop.png" null: 2>&1 || true)
[ "${differing%% *}" -gt 500 ] 2>/dev/null \
  || fail "the window after the failed drop looks like the one after the good drop ($differing)"
[ "$(crimson_pixels "$out/after-failed-drop.png")" -gt \
  $(($(crimson_pixels "$out/after-good-drop.png") + 100)) ] || fail "the failure is not shown in crimson"
cmp -s "$out/PL2012.DAT.csv.before" "$work/in/PL2012.DAT.csv" || fail "the held target was changed"

echo "== an input that another Wine process holds"
hold "$win\\in\\HELD.DAT"
drag_files "$work/in/HELD.DAT"
sleep 3
log=$(copy_from "$drop_x" $((drop_y + 150)) ctrl+a)
release
grep -Eq "^Wir haben ein Problem: Datei ${win_pattern}\\\\in\\\\HELD\.DAT kann nicht geöffnet werden\. $held_text Datei \"HELD\.DAT\" ist in einem anderen Programm geöffnet" \
  <<<"$log" || fail "the log lacks the failure of the held input: $(tail -n 2 <<<"$log")"
if xdotool search --onlyvisible --name '^Fehler$' >/dev/null 2>&1; then
  fail "a \"Fehler\" box came up for the held input"
fi
[ ! -e "$work/in/HELD.DAT.csv" ] || fail "the held file was converted"

check_console_program

end_checks "window end-to-end"
