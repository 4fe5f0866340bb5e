#!/usr/bin/env bash
# The Linux window as a file manager's user meets it: kalvoran on an X display
# of its own (Xvfb), dropped on by a separate program through XDND with the
# URI list's bytes as a file manager sends them.
# 1. A Latin-1 name as a GTK file manager sends it (its bytes), one as a Qt
#    file manager sends it (U+FFFD in place of them) and a UTF-8 name, in
#    one drop, convert byte for byte as kalvoran-run converts them.
# 2. A long drop, the window closed through WM_DELETE_WINDOW a second into
#    it: the window stays until the run is over, then the program ends with
#    status 0 and the target is whole.
# 3. Files named on the command line, one of them relative and Latin-1,
#    convert at start as one drop.
# 4. With the window open and "HWG trennen" chosen by the menus' access
#    keys, a second start with a file ends at once and the window converts
#    it with its settings; no second window comes up.
# 5. A good drop of 50 files, then one whose first target another program
#    holds: the window after the failed drop differs from the one after the
#    good drop, shows the failure in crimson, the log ends with the failure
#    and the file not treated, and the old target is kept.
# 5. "UTF-8 mit BOM" chosen in the real menu by its keys, then a drop: the
#    target begins with the mark and is what kalvoran-run --encoding
#    utf-8-bom makes of the file.
# 6. ".XLSX (Excel-Arbeitsmappe)" chosen in the real menu, then a drop: the
#    workbook is what kalvoran-run --suffix xlsx makes of the file.
# The window carries its icon (_NET_WM_ICON) without an installed desktop
# entry, and Ctrl+A in the log makes all of it the primary selection.
# Usage: real_drop_test.sh KALVORAN KALVORAN-RUN KALVORAN-X11-DROP KALVORAN-HOLD-FILE WORK-FOLDER
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
kalvoran=$1 kalvoran_run=$2 x11_drop=$3 hold_file=$4 out=$5

for tool in Xvfb xdotool import convert xprop xclip; do
  command -v "$tool" >/dev/null || "$root/tools/install-deps.sh" xvfb xauth xdotool imagemagick x11-utils xclip
done

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$out"
mkdir -p "$out/in" "$out/reference"
trap '[ -z "${program_pid:-}" ] || kill "$program_pid" 2>/dev/null; [ -z "${holder_pid:-}" ] || kill "$holder_pid" 2>/dev/null; kill "${xvfb_pid:-}" 2>/dev/null || true' EXIT

# shellcheck source=../../tools/x-display.sh
. "$root/tools/x-display.sh"
start_display
export QT_QPA_PLATFORM=xcb

pd2012_records() {  # first number, count
  local number
  for number in $(seq "$1" $(($1 + $2 - 1))); do
    printf 'X%-289.289s%s\r\n' "$(printf 'Art%05d;Gr\xfc\xdfe Preis%0250d' "$number" "$number")" 07abN
  done
}

# The file URI of a path given as bytes: every byte outside the unreserved
# set percent-encoded, as file managers do.
file_uri() {
  printf 'file://'
  LC_ALL=C od -An -v -tx1 <<<"$1" | tr -s ' \n' '\n\n' | sed '/^$/d;$d' | while read -r hex; do
    case $hex in
      2[dDeEfF] | 3[0-9] | [46][1-9a-fA-F] | [57][0-9aA] | 5[fF]) printf "\\x$hex" ;;
      *) printf '%%%s' "${hex^^}" ;;
    esac
  done
}

start_program() {  # argument...
  "$kalvoran" "$@" >"$out/program.log" 2>&1 &
  program_pid=$!
  window_id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Kalvoran$' | head -n 1)
  sleep 1
  import -window root "$out/screen.png"
  read -r drop_x drop_y < <(convert "$out/screen.png" -fuzz 3% -fill black +opaque '#DC143C' \
    -fill white -opaque '#DC143C' -trim -format '%[fx:int(page.x+w/2)] %[fx:int(page.y+h/2)]\n' \
    info:)
}

drop() {  # path...
  local path
  for path in "$@"; do
    file_uri "$path"
    printf '\r\n'
  done >"$out/uri-list"
  "$x11_drop" drop "$drop_x" "$drop_y" "$out/uri-list"
}

wait_for_same() {  # file, reference
  for _ in $(seq 300); do
    cmp -s "$1" "$2" && return 0
    sleep 0.1
  done
  return 1
}

echo "== Latin-1 names, as bytes and replaced, and a UTF-8 name in one drop"
latin1=$out/in/$'PREIS\xe4.DAT'
replaced=$out/in/$'K\xe4se.DAT'
utf8=$out/in/$'M\xc3\xbcller.DAT'
pd2012_records 1 3 >"$latin1"
pd2012_records 7 4 >"$replaced"
pd2012_records 4 2 >"$utf8"
"$kalvoran_run" --target "$out/reference" "$latin1" "$replaced" "$utf8" >/dev/null
start_program
answer=$(drop "$latin1" "$out/in/"$'K\xef\xbf\xbdse.DAT' "$utf8") || true
[ "$answer" = dropped ] || fail "the drop was not taken: $answer"
xprop -id "$window_id" _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL)' \
  || fail "the window has no icon of its own"
wait_for_same "$latin1.csv" "$out/reference/"$'PREIS\xe4.DAT.csv' \
  || fail "the Latin-1 name was not converted as kalvoran-run converts it"
wait_for_same "$replaced.csv" "$out/reference/"$'K\xe4se.DAT.csv' \
  || fail "the Latin-1 name sent with U+FFFD was not converted as kalvoran-run converts it"
wait_for_same "$utf8.csv" "$out/reference/"$'M\xc3\xbcller.DAT.csv' \
  || fail "the UTF-8 name after it was not converted as kalvoran-run converts it"

echo "== Ctrl+A in the log sets the primary selection"
printf '' | xclip -selection primary >/dev/null 2>&1
xdotool mousemove --sync "$drop_x" $((drop_y + 150)) click 1
sleep 0.5
timeout 10 xdotool key ctrl+a
sleep 0.5
primary=$(timeout 10 xclip -o -selection primary 2>/dev/null) || true
[ "$(tail -n 1 <<<"$primary")" = "Job done!" ] && [ "$(wc -l <<<"$primary")" -ge 16 ] \
  || fail "the primary selection after Ctrl+A is not the log: $primary"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=

echo "== UTF-8 mit BOM chosen in the menu, then a drop"
bom=$out/in/BOM.DAT
pd2012_records 1 3 >"$bom"
"$kalvoran_run" --encoding utf-8-bom --target "$out/reference" "$bom" >/dev/null
start_program
# F10 opens "Zielformat"; its third entry is "Zeichenkodierung", whose third
# is "UTF-8 mit BOM".
xdotool windowfocus --sync "$window_id" 2>/dev/null || true
for key in F10 Down Down Down Right Down Down Return; do
  xdotool key "$key"
  sleep 0.2
done
answer=$(drop "$bom") || true
[ "$answer" = dropped ] || fail "the drop after choosing UTF-8 mit BOM was not taken: $answer"
wait_for_same "$bom.csv" "$out/reference/BOM.DAT.csv" \
  || fail "the drop after choosing UTF-8 mit BOM did not write what kalvoran-run --encoding utf-8-bom writes"
[ "$(head -c 3 "$bom.csv" | od -An -tx1 | tr -d ' ')" = efbbbf ] \
  || fail "the target of the drop after choosing UTF-8 mit BOM does not begin with EF BB BF"
import -window root "$out/utf8-bom.png"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=

echo "== .XLSX chosen in the menu, then a drop"
# One creation time for the window's workbook and the reference.
export SOURCE_DATE_EPOCH=1700000000
workbook=$out/in/MAPPE.DAT
pd2012_records 1 3 >"$workbook"
"$kalvoran_run" --suffix xlsx --target "$out/reference" "$workbook" >/dev/null
start_program
# "Dateityp" is the first entry of "Zielformat", ".XLSX" its third.
xdotool windowfocus --sync "$window_id" 2>/dev/null || true
for key in F10 Down Right Down Down Return; do
  xdotool key "$key"
  sleep 0.2
done
answer=$(drop "$workbook") || true
[ "$answer" = dropped ] || fail "the drop after choosing .XLSX was not taken: $answer"
wait_for_same "$workbook.xlsx" "$out/reference/MAPPE.DAT.xlsx" \
  || fail "the drop after choosing .XLSX did not write what kalvoran-run --suffix xlsx writes"
[ ! -e "$workbook.csv" ] || fail "the drop after choosing .XLSX wrote a .csv"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
unset SOURCE_DATE_EPOCH

echo "== the window closed a second into a long drop"
# One file of some 300 MB named many times: a run of many seconds, also on a
# fast machine, that needs the room of a single target.
big=$out/in/GROSS.DAT
pd2012_records 1 1000 >"$big"
for _ in $(seq 10); do cat "$big" "$big" >"$big.twice" && mv "$big.twice" "$big"; done
"$kalvoran_run" --target "$out/reference" "$big" >/dev/null
start_program
drop $(for _ in $(seq 60); do echo "$big"; done) >"$out/drop.out" &
sleep 1
"$x11_drop" close "$window_id"
sleep 1
import -window root "$out/closing.png"
echo "   screenshot: $out/closing.png"
if ! kill -0 "$program_pid" 2>/dev/null; then
  fail "the program was gone a second after the close: the run was shorter than the test needs"
fi
# During a run the title says how far it is ("Kalvoran – 42 %").
xdotool search --onlyvisible --name '^Kalvoran( |$)' >/dev/null \
  || fail "the window went before the run was over"
status=0
for _ in $(seq 600); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.5
done
wait "$program_pid" || status=$?
program_pid=
[ "$status" = 0 ] || fail "the program ended with status $status, expected 0"
cmp -s "$big.csv" "$out/reference/GROSS.DAT.csv" || fail "the target is not whole"
[ "$(cat "$out/drop.out")" = dropped ] || fail "the long drop was not taken: $(cat "$out/drop.out")"

echo "== files named on the command line"
rm -f "$latin1.csv" "$utf8.csv"
pushd "$out/in" >/dev/null
start_program $'PREIS\xe4.DAT' "$utf8"
popd >/dev/null
wait_for_same "$latin1.csv" "$out/reference/"$'PREIS\xe4.DAT.csv' \
  || fail "a relative Latin-1 name on the command line was not converted"
wait_for_same "$utf8.csv" "$out/reference/"$'M\xc3\xbcller.DAT.csv' \
  || fail "the second name on the command line was not converted"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=

echo "== a second start hands its files to the window, which splits them as its user chose"
second=$out/second
mkdir -p "$second"
pd2012_records 1 4 >"$second/ZWEIT.DAT"
start_program
# "HWG trennen" by the menus' access keys: Alt+Z, Haupt Waren-Gruppen, HWG trennen.
xdotool windowactivate --sync "$window_id" 2>/dev/null || true
xdotool mousemove --sync "$drop_x" $((drop_y + 150)) click 1
sleep 0.3
timeout 10 xdotool key alt+z
sleep 0.3
timeout 10 xdotool key h
sleep 0.3
timeout 10 xdotool key h
sleep 0.3
started=$(date +%s)
timeout 20 "$kalvoran" "$second/ZWEIT.DAT" >"$out/second.log" 2>&1
second_status=$?
[ "$second_status" = 0 ] || fail "the second start ended with status $second_status, expected 0"
[ $(($(date +%s) - started)) -le 10 ] || fail "the second start took more than 10 seconds"
for _ in $(seq 100); do [ -f "$second/ZWEIT.DAT_07.csv" ] && break; sleep 0.1; done
[ -f "$second/ZWEIT.DAT_07.csv" ] || fail "the running window did not split the handed-over file by group"
[ ! -e "$second/ZWEIT.DAT.csv" ] || fail "the handed-over file was converted with the defaults"
windows=$(xdotool search --onlyvisible --name '^Kalvoran' | wc -l)
[ "$windows" = 1 ] || fail "$windows windows after the second start, expected 1"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=

echo "== a target held by another program, after a good drop of 50 files"
held=$out/held
mkdir -p "$held"
for number in $(seq 50); do pd2012_records "$number" 2 >"$held/GUT$number.DAT"; done
pd2012_records 1 5 >"$held/PREISE.DAT"
pd2012_records 6 3 >"$held/ALT2009.DAT"
printf "yesterday's prices\r\n" >"$held/PREISE.DAT.csv"
# The crimson pixels of a picture: the frame and the arrow, and any text in
# crimson.
crimson_pixels() {
  convert "$1" -fuzz 12% -fill black +opaque '#DC143C' -fill white -opaque '#DC143C' \
    -format '%[fx:int(mean*w*h)]' info:
}
log_end() {  # the last line of the log, through Ctrl+A and the primary selection
  xdotool mousemove --sync "$drop_x" $((drop_y + 150)) click 1
  sleep 0.3
  timeout 10 xdotool key ctrl+a
  sleep 0.3
  timeout 10 xclip -o -selection primary 2>/dev/null || true
}
start_program
drop "$held"/GUT*.DAT >/dev/null
for _ in $(seq 300); do
  [ -f "$held/GUT50.DAT.csv" ] && [ "$(log_end | tail -n 1)" = "Job done!" ] && break
  sleep 0.2
done
import -window "$window_id" "$out/after-good.png"
mkfifo "$out/hold.fifo"
"$hold_file" "$held/PREISE.DAT.csv" <"$out/hold.fifo" >"$out/holder.out" &
holder_pid=$!
exec 7>"$out/hold.fifo"
for _ in $(seq 100); do grep -q held "$out/holder.out" && break; sleep 0.1; done
drop "$held/PREISE.DAT" "$held/ALT2009.DAT" >/dev/null
ended=
for _ in $(seq 100); do
  ended=$(log_end)
  [[ $(tail -n 1 <<<"$ended") == *ALT2009.DAT\"\ wird\ nicht\ bearbeitet. ]] && break
  sleep 0.2
done
xdotool mousemove --sync 1 1
sleep 0.5
import -window "$window_id" "$out/after-failure.png"
echo "   screenshots: $out/after-good.png $out/after-failure.png"
exec 7>&-
wait "$holder_pid" 2>/dev/null || true
holder_pid=
[ "$(tail -n 2 <<<"$ended" | head -n 1 | cut -c1-23)" = "Wir haben ein Problem: " ] \
  || fail "the log does not end with the failure and the file not treated: $(tail -n 3 <<<"$ended")"
differing=$(compare -metric AE "$out/after-good.png" "$out/after-failure.png" null: 2>&1 || true)
[ "${differing%% *}" -gt 500 ] 2>/dev/null \
  || fail "the window after the failed drop looks like the one after the good drop ($differing pixels differ)"
[ "$(crimson_pixels "$out/after-failure.png")" -gt $(($(crimson_pixels "$out/after-good.png") + 100)) ] \
  || fail "the failure is not shown in crimson"
[ "$(cat "$held/PREISE.DAT.csv")" = $'yesterday\'s prices\r' ] || fail "the held target was changed"
[ ! -e "$held/ALT2009.DAT.csv" ] || fail "a file after the failure was converted"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=

[ "$failures" = 0 ] || { echo "$failures failure(s); program output:" >&2; cat "$out/program.log" >&2; exit 1; }
# The large files are only kept to look into a failure.
rm -f "$big" "$big.csv" "$out/reference/GROSS.DAT.csv"
echo "real drop: all checks passed"
