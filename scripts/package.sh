#!/usr/bin/env bash
# Builds Korvel (scripts/prepare.sh) and makes the Debian package
# build/korvel_<version>_<arch>.deb with CPack.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/prepare.sh"
cd "$root/build"
cpack -G DEB
ls -1 "$root"/build/korvel_*.deb
