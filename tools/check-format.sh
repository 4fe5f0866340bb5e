#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says,
# with the clang-format on the path (or the one CLANG_FORMAT names); installs
# nothing. Prints the differences and fails when one is not;
# `clang-format -i FILE` mends it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
  echo "The format was not checked: $clang_format is not installed here. Install it" \
       "(on Debian: tools/install-deps.sh clang-format) or name another in CLANG_FORMAT." >&2
  exit 1
fi

git ls-files -z '*.cpp' '*.h' | xargs -0 "$clang_format" --dry-run -Werror
echo "Every C++ file is formatted ($("$clang_format" --version))."
