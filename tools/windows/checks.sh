# shellcheck shell=bash
# Counting failed checks, sourced by the Windows test scripts: fail notes a
# failure and goes on, so that one run reports all of them; end_checks ends
# the script with the summary.
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

end_checks() {  # what was checked, e.g. "installer"
  if [ "$failures" -gt 0 ]; then
    echo "$failures $1 check(s) failed" >&2
    exit 1
  fi
  echo "All $1 checks passed."
}
