#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says.
# Prints the differences and fails when one is not; `clang-format -i FILE`
# mends it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

"$root/tools/install-deps.sh" clang-format

git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "Every C++ file is formatted."
