#!/usr/bin/env bash
# CTest's emulator for the window's build: runs a program under Wine like
# wine.sh. A Qt test's report written to standard output does not come
# through Wine, so Qt tests (*_test.exe) report into a file that is printed
# afterwards; the exit status is the test's.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$1
shift
case $program in
  *_test.exe) ;;
  *) exec "$here/wine.sh" "$program" "$@" ;;
esac
report=$(mktemp "${TMPDIR:-/tmp}/kalvoran-qtest.XXXXXX")
trap 'rm -f "$report"' EXIT
"$here/wine.sh" "$program" "$@" -o "Z:${report//\//\\},txt"
status=$?
tr -d '\r' <"$report"
exit "$status"
