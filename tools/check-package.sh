#!/usr/bin/env bash
# Makes the .deb from a finished build and has Debian's package checker
# read it: any error or warning fails.
#   tools/check-package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}

"$root/tools/install-deps.sh" lintian
(cd "$build" && cpack >/dev/null)
package=$(ls "$build"/kalvoran_*_amd64.deb)
# The checker's note that it runs as root (as CI does) is no finding.
lintian --fail-on error,warning --tag-display-limit 0 "$package" 2> >(grep -v "running with root privileges" >&2)
echo "lintian found nothing to report in $(basename "$package")."
