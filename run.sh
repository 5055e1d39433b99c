#!/usr/bin/env bash
# Installs what is missing, builds, and starts Korvel with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/prepare.sh"
exec "$root/build/window/korvel" "$@"
