#!/usr/bin/env bash
# End-to-end runs of the Windows kalvoran-run under Wine, with Windows paths:
# the target files must be byte for byte those of the Linux build, the log
# the same lines with Windows paths; drive roots, a trailing backslash, a
# non-ASCII folder, a folder beyond 260 characters, workbooks in both of
# them, and an input or target
# file held by another process. Then the program as Windows reads it (version
# information, icon, manifest) and the console's code page after each way out.
# Usage: end-to-end.sh WINDOWS-BUILD-DIR
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
windows_build=$(cd "$1" && pwd)
wine_run=$root/tools/windows/wine.sh
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine-prefix}

run_exe=$windows_build/cli/kalvoran-run.exe
hold_exe=$windows_build/tests/cli/kalvoran-hold-file.exe
probe_exe=$windows_build/tests/cli/kalvoran-windows-probe.exe

# The Linux build is the reference for the bytes of the target files.
linux_run=$root/build/cli/kalvoran-run
if [ ! -x "$linux_run" ]; then
  cmake -S "$root" -B "$root/build-windows/linux-reference" -DCMAKE_BUILD_TYPE=Release \
    -DKALVORAN_BUILD_UI=OFF -DKALVORAN_BUILD_TESTS=OFF -DKALVORAN_BUILD_BENCH=OFF >/dev/null
  cmake --build "$root/build-windows/linux-reference" -j 2 --target kalvoran-run >/dev/null
  linux_run=$root/build-windows/linux-reference/cli/kalvoran-run
fi

# C:\kalvoran-e2e is this folder; K: is a drive whose root is drive-k.
work=$WINEPREFIX/drive_c/kalvoran-e2e
win='C:\kalvoran-e2e'
rm -rf "$work"
mkdir -p "$work/in" "$work/drive-k" "$work/Preise für März"
ln -sfn "$work/drive-k" "$WINEPREFIX/dosdevices/k:"
# A holder left from a failed check would keep its file and Wine busy.
holder=
trap 'rm -f "$WINEPREFIX/dosdevices/k:"; [ -z "$holder" ] || kill "$holder" 2>/dev/null || true' EXIT

. "$root/tools/windows/checks.sh"
expect_equal() {  # what, expected, actual
  [ "$2" == "$3" ] || fail "$1"$'\n'"  expected: $2"$'\n'"  actual:   $3"
}

# shellcheck source=price-records.sh
. "$root/tools/windows/price-records.sh"
number=0
for group in 07 07 12 07; do
  number=$((number + 4711))
  pd2012_record $number $group
  printf '\r\n'
done >"$work/in/PL2012.DAT"
for group in 01 02 02; do
  number=$((number + 4711))
  pd2009_record $number $group
  printf '\n'
done >"$work/in/PL2009.DAT"
cp "$work/in/PL2012.DAT" "$work/drive-k/PL2012.DAT"
cp "$work/in/PL2012.DAT" "$work/Preise für März/PL2012.DAT"

windows_run() {  # log file, arguments...; prints the exit code
  local log=$1
  shift
  local rc=0
  "$wine_run" "$run_exe" "$@" >"$log.raw" 2>"$log.err" || rc=$?
  tr -d '\r' <"$log.raw" >"$log"
  echo "$rc"
}

echo "== settings: target files and log as on Linux"
case_number=0
for options in "" "--suffix txt --eol lf --euro" "--split --eol lfcr" "--split --eol cr --euro"; do
  case_number=$((case_number + 1))
  mkdir -p "$work/linux-$case_number"
  # shellcheck disable=SC2086  # the options are words
  "$linux_run" $options --target "$work/linux-$case_number" \
    "$work/in/PL2012.DAT" "$work/in/PL2009.DAT" >"$work/linux-$case_number.log"
  mkdir -p "$work/win-$case_number"
  # shellcheck disable=SC2086
  rc=$(windows_run "$work/win-$case_number.log" $options --target "$win\\win-$case_number" \
    "$win\\in\\PL2012.DAT" "$win\\in\\PL2009.DAT")
  expect_equal "exit code with '$options'" 0 "$rc"
  diff -r "$work/linux-$case_number" "$work/win-$case_number" \
    || fail "target files with '$options' differ from Linux"
  linux_log=$(<"$work/linux-$case_number.log")
  linux_log=${linux_log//"$work/linux-$case_number/"/<out>}
  linux_log=${linux_log//"$work/in/"/<in>}
  windows_log=$(<"$work/win-$case_number.log")
  windows_log=${windows_log//"$win\\win-$case_number\\"/<out>}
  windows_log=${windows_log//"$win\\in\\"/<in>}
  expect_equal "log with '$options'" "$linux_log" "$windows_log"
done

echo "== drive roots, folders, a non-ASCII folder"
rc=$(windows_run "$work/roots.log" 'K:\PL2012.DAT' 'K:\' "$win\\in\\" "$win\\Preise für März\\")
# The folders are not converted, so the run ends with "Job done!" and 3.
expect_equal "exit code for a drive root" 3 "$rc"
expect_equal "log for a drive root" "Datei \"K:\\PL2012.DAT\" wird bearbeitet
Datei Format von \"K:\\PL2012.DAT\" ist PD 2012.
Schreibe Zeilen in Datei K:\\PL2012.DAT.csv.
4 Zeilen in Datei K:\\PL2012.DAT.csv geschrieben.
Datei \"K:\\PL2012.DAT\": 4 Datensätze enthalten ein Semikolon oder Anführungszeichen in einem Feld (zuerst Datensatz 1, Spalte \"Kraemolder Artikelnummer\"); beim Import verschieben sich ihre Spalten. Abhilfe: Zielformat › Felder › Felder in Anführungszeichen, wo nötig (kalvoran-run: --quote).
Datei \"K:\\PL2012.DAT\" konvertiert.
\"K:\\\" ist ein Verzeichnis
\"$win\\in\\\" ist ein Verzeichnis
\"$win\\Preise für März\\\" ist ein Verzeichnis
Job done!" "$(<"$work/roots.log")"
cmp -s "$work/linux-1/PL2012.DAT.csv" "$work/drive-k/PL2012.DAT.csv" \
  || fail "target file on the drive root differs from Linux"

rm "$work/drive-k/PL2012.DAT.csv"
rc=$(windows_run "$work/drive-relative.log" --target 'K:' "$win\\Preise für März\\PL2012.DAT")
expect_equal "exit code for the drive as target" 0 "$rc"
expect_equal "target named on the drive root" "Schreibe Zeilen in Datei K:\\PL2012.DAT.csv." \
  "$(grep '^Schreibe' "$work/drive-relative.log")"
cmp -s "$work/linux-1/PL2012.DAT.csv" "$work/drive-k/PL2012.DAT.csv" \
  || fail "target file from the non-ASCII folder differs from Linux"

echo "== paths the system makes absolute: \\\\?\\, drive-relative, a trailing dot or blank, UNC"
mkdir -p "$work/win-extended"
rc=$(windows_run "$work/extended.log" --target "\\\\?\\$win\\win-extended" \
  "\\\\?\\$win\\in\\PL2012.DAT")
expect_equal "exit code for \\\\?\\ paths" 0 "$rc"
expect_equal "target named in the \\\\?\\ form" \
  "Schreibe Zeilen in Datei \\\\?\\$win\\win-extended\\PL2012.DAT.csv." \
  "$(grep '^Schreibe' "$work/extended.log")"
cmp -s "$work/linux-1/PL2012.DAT.csv" "$work/win-extended/PL2012.DAT.csv" \
  || fail "target file written through a \\\\?\\ path differs from Linux"

rm -f "$work/drive-k/PL2012.DAT.csv"
for given in 'K:PL2012.DAT' "$win\\in\\PL2012.DAT." "$win\\in\\PL2012.DAT "; do
  rc=$(windows_run "$work/stripped.log" --target 'K:\' "$given")
  expect_equal "exit code for '$given'" 0 "$rc"
  expect_equal "target for '$given'" "Schreibe Zeilen in Datei K:\\PL2012.DAT.csv." \
    "$(grep '^Schreibe' "$work/stripped.log")"
  cmp -s "$work/linux-1/PL2012.DAT.csv" "$work/drive-k/PL2012.DAT.csv" \
    || fail "target file for '$given' differs from Linux"
  rm "$work/drive-k/PL2012.DAT.csv"
done

# No server answers here: the run must fail on the share, never write to a
# folder of the same name on drive C:.
rc=$(windows_run "$work/unc.log" --target '\\kalvoran-nowhere\share\out' "$win\\in\\PL2012.DAT")
expect_equal "exit code for a share that does not answer" 1 "$rc"
grep -q '^Wir haben ein Problem: .*"\\\\kalvoran-nowhere\\share\\out' "$work/unc.log" \
  || fail "the share is not named in the failure: $(cat "$work/unc.log")"
[ ! -e "$WINEPREFIX/drive_c/kalvoran-nowhere" ] || fail "a share path was written on drive C:"

echo "== files held by another process"
# The holder runs in its own Wine process and lets go when its input ends.
hold() {  # Windows path
  rm -f "$work/hold.in" "$work/hold.out"
  mkfifo "$work/hold.in"
  "$wine_run" "$hold_exe" "$1" <"$work/hold.in" >"$work/hold.out" &
  holder=$!
  exec 7>"$work/hold.in"
  for _ in $(seq 300); do
    grep -q held "$work/hold.out" 2>/dev/null && return 0
    kill -0 "$holder" 2>/dev/null || break
    sleep 0.1
  done
  fail "could not hold $1"
}
release() {
  exec 7>&-
  wait "$holder" || fail "the holder ended with an error"
  holder=
}

hold "$win\\in\\PL2012.DAT"
rc=$(windows_run "$work/held-input.log" --target "$win\\win-held" "$win\\in\\PL2012.DAT" \
  "$win\\in\\PL2009.DAT")
release
expect_equal "exit code for a held input" 1 "$rc"
held_log=$(<"$work/held-input.log")
expect_equal "first lines for a held input" \
  "Zielverzeichnis \"$win\\win-held\" wurde angelegt.
Datei \"$win\\in\\PL2012.DAT\" wird bearbeitet" "$(head -n 2 <<<"$held_log")"
case "$(sed -n 3p <<<"$held_log")" in
  "Wir haben ein Problem: Datei $win\\in\\PL2012.DAT kann nicht geöffnet werden. "?*" Datei \"PL2012.DAT\" ist in einem anderen Programm geöffnet (zum Beispiel Excel). Schließen Sie sie dort und starten Sie kalvoran-run erneut.") ;;
  *) fail "log for a held input: $(sed -n 3p <<<"$held_log")" ;;
esac
expect_equal "the path after a held input" "Datei \"$win\\in\\PL2009.DAT\" wird nicht bearbeitet." \
  "$(sed -n 4p <<<"$held_log")"
expect_equal "error output for a held input" "" "$(tr -d '\r' <"$work/held-input.log.err")"
echo "   log: $(sed -n 3p <<<"$held_log")"

printf 'alt' >"$work/in/PL2012.DAT.csv"
hold "$win\\in\\PL2012.DAT.csv"
rc=$(windows_run "$work/held-target.log" "$win\\in\\PL2009.DAT" "$win\\in\\PL2012.DAT")
release
expect_equal "exit code for a held target" 1 "$rc"
problem=$(tail -n 1 "$work/held-target.log")
case "$problem" in
  "Wir haben ein Problem: Datei \"$win\\in\\PL2012.DAT.csv\" kann nicht erstellt werden. "?*" Datei \"$win\\in\\PL2012.DAT\" wurde nicht konvertiert; an ihren Zieldateien wurde nichts geändert. Datei \"PL2012.DAT.csv\" ist in einem anderen Programm geöffnet (zum Beispiel Excel). Schließen Sie sie dort und starten Sie kalvoran-run erneut.") ;;
  *) fail "log for a held target: $problem" ;;
esac
echo "   log: $problem"
expect_equal "held target file" "alt" "$(<"$work/in/PL2012.DAT.csv")"
grep -Fqx "Datei \"$win\\in\\PL2009.DAT\" konvertiert." "$work/held-target.log" \
  || fail "the file before the held target was not converted"

echo "== a target folder made on the first run, as a scheduled job meets it"
rc=$(windows_run "$work/new-target.log" --target "$win\\Preise\\csv\\neu" "$win\\in\\PL2012.DAT")
expect_equal "exit code with a target folder to be made" 0 "$rc"
expect_equal "line of the folder made" "Zielverzeichnis \"$win\\Preise\\csv\\neu\" wurde angelegt." \
  "$(head -n 1 "$work/new-target.log")"
cmp -s "$work/linux-1/PL2012.DAT.csv" "$work/Preise/csv/neu/PL2012.DAT.csv" \
  || fail "the target file in the folder made differs from Linux"

echo "== a folder beyond 260 characters"
# Two folders of 140 characters: 300 and more with the drive and the names.
long_name=$(printf 'Preise-%0133d' 0)
long=$work/$long_name/$long_name
long_win="$win\\$long_name\\$long_name"
mkdir -p "$long"
cp "$work/in/PL2012.DAT" "$long/PL2012.DAT"
rc=$(windows_run "$work/long.log" --split "$long_win\\PL2012.DAT")
expect_equal "exit code in a long folder" 0 "$rc"
mkdir -p "$work/linux-long"
"$linux_run" --split --target "$work/linux-long" "$work/in/PL2012.DAT" >/dev/null
for target in "$work/linux-long"/*; do
  cmp -s "$target" "$long/$(basename "$target")" \
    || fail "$(basename "$target") in the long folder differs from Linux"
done
grep -Fqx "Datei \"$long_win\\PL2012.DAT\" konvertiert." "$work/long.log" \
  || fail "the log does not name the long path as given: $(<"$work/long.log")"
rm "$long"/*.csv
rc=$(windows_run "$work/long-target.log" --target "$long_win" "$win\\in\\PL2012.DAT")
expect_equal "exit code with a long target folder" 0 "$rc"
cmp -s "$work/linux-1/PL2012.DAT.csv" "$long/PL2012.DAT.csv" \
  || fail "the target file in the long target folder differs from Linux"

echo "== workbooks: the same cells as on Linux, in a non-ASCII and a long folder"
# One creation time for both builds, so that the workbooks match byte for
# byte; the scratch file and the library's own files go to %TEMP%, which
# must be left as it was.
export SOURCE_DATE_EPOCH=1700000000
temp_dir=$(winepath -u "$("$wine_run" cmd /c echo %TEMP% | tr -d '\r')" 2>/dev/null)
mkdir -p "$temp_dir"
temp_before=$(ls -A "$temp_dir" | sort)
mkdir -p "$work/linux-xlsx" "$work/Preise für März/xlsx" "$long/xlsx"
"$linux_run" --suffix xlsx --split --euro --target "$work/linux-xlsx" \
  "$work/in/PL2012.DAT" "$work/in/PL2009.DAT" >/dev/null
for folder in "Preise für März\\xlsx" "$long_name\\$long_name\\xlsx"; do
  rc=$(windows_run "$work/xlsx.log" --suffix xlsx --split --euro --target "$win\\$folder" \
    "$win\\in\\PL2012.DAT" "$win\\in\\PL2009.DAT")
  expect_equal "exit code of workbooks in $folder" 0 "$rc"
  unix_folder="$work/${folder//\\//}"
  for target in "$work/linux-xlsx"/*; do
    cmp -s "$target" "$unix_folder/$(basename "$target")" \
      || fail "$(basename "$target") in $folder differs from Linux"
  done
  expect_equal "workbooks in $folder" "$(ls "$work/linux-xlsx")" "$(ls "$unix_folder")"
done
expect_equal "files left in %TEMP%" "$temp_before" "$(ls -A "$temp_dir" | sort)"
unset SOURCE_DATE_EPOCH

echo "== a run killed in the middle"
# A target is written under a hidden name that the system deletes when the
# process dies; the old target stays as it was.
for _ in $(seq 250); do cat "$work/in/PL2012.DAT"; done >"$work/block"
for _ in $(seq 1000); do cat "$work/block"; done >"$work/in/GROSS.DAT"
rm "$work/block"
mkdir -p "$work/win-kill"
printf 'alt' >"$work/win-kill/GROSS.DAT.csv"
"$wine_run" "$run_exe" --target "$win\\win-kill" "$win\\in\\GROSS.DAT" >/dev/null 2>&1 &
runner=$!
staged=
for _ in $(seq 600); do
  staged=$(find "$work/win-kill" -name '.kalvoran-*.tmp' | head -n 1)
  [ -n "$staged" ] && break
  sleep 0.05
done
[ -n "$staged" ] || fail "no staged file showed while the run went on"
pkill -KILL -f 'kalvoran-run\.exe' || true
wait "$runner" 2>/dev/null || true
for _ in $(seq 100); do
  [ -z "$(find "$work/win-kill" -name '.kalvoran-*.tmp')" ] && break
  sleep 0.1
done
expect_equal "target after the kill" "alt" "$(<"$work/win-kill/GROSS.DAT.csv")"
expect_equal "staged files left after the kill" "" \
  "$(find "$work/win-kill" -name '.kalvoran-*.tmp' -printf '%f ')"
rm -f "$work/in/GROSS.DAT"

echo "== kalvoran-run.exe as Windows reads it"
resources=$("$wine_run" "$probe_exe" resources "$(winepath -w "$run_exe" 2>/dev/null)" | tr -d '\r')
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows_build/CMakeCache.txt")
copyright=$(grep -m 1 '^Copyright ' "$root/LICENSE")
for line in "FileVersion: $version" "ProductVersion: $version" "ProductName: Kalvoran" \
  "OriginalFilename: kalvoran-run.exe" "LegalCopyright: $copyright" \
  "CompanyName: ${copyright#Copyright (c) * }" "Icons: 1"; do
  grep -Fqx "$line" <<<"$resources" || fail "kalvoran-run.exe lacks '$line'"
done
grep -Eq '<longPathAware [^>]*>true</longPathAware>' <<<"$resources" \
  || fail "the manifest of kalvoran-run.exe does not declare long paths"

echo "== the console's code page after each way out"
# A console needs a terminal; Wine's cmd makes one of the pseudo-terminal.
printf 'x' >"$work/kein-preis.dat"
ways=(
  "--version"
  "--unbekannt"
  "$win\\fehlt\\PL2012.DAT"
  "--target $win\\win-cp $win\\in\\PL2012.DAT $win\\kein-preis.dat"
)
mkdir -p "$work/win-cp" "$work/bin"
# Copies in a folder without spaces, which cmd takes without quotes.
cp "$run_exe" "$probe_exe" "$work/bin/"
commands="chcp 850 >nul & $win\\bin\\kalvoran-windows-probe.exe code-page"
for way in "${ways[@]}"; do
  commands+=" & $win\\bin\\kalvoran-run.exe $way >nul 2>nul"
  commands+=" & $win\\bin\\kalvoran-windows-probe.exe code-page"
done
pages=$(timeout 120 script -qec "$(printf '%q ' "$wine_run" cmd /c "$commands")" /dev/null \
  </dev/null 2>&1 | tr -d '\r' | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | grep -Ex '[0-9]+' | tr '\n' ' ' || true)
expect_equal "code pages before and after each way out" "850 850 850 850 850 " "$pages"

end_checks "end-to-end"
