#!/usr/bin/env bash
# Builds the benchmarks in Release (in build-release/) and runs the side-by-side
# measurement: every operation of Korvel next to the floor the system allows for the same
# work, on generated folders on the disk, printed as one table.
#
#   bench/run.sh [parent folder] [--quick] [--million]
#                [--only=read|sort|preview|bursts|column|fill|tree|rename|memory[,...]]
#
# The folders are generated under the parent folder (default /var/tmp, which lies on the
# disk where /tmp may be memory) and removed afterwards. --quick takes fewer runs,
# --million adds a folder of 1,000,000 entries (several minutes more), --only measures
# the rows of one operation (or of several, separated by commas).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-release"
jobs=${KORVEL_BUILD_JOBS:-2}

parent=/var/tmp
options=()
for argument in "$@"; do
    case "$argument" in
        --*) options+=("$argument") ;;
        *) parent=$argument ;;
    esac
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKORVEL_BUILD_BENCHMARKS=ON -DKORVEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target korvel_bench_SideBySide --parallel "$jobs"

# The program removes what it generates itself; this folder around it catches what an
# abrupt end (SIGKILL, a crash) would leave behind.
work=$(mktemp -d "$parent/korvel-bench-XXXXXX")
trap 'rm -rf -- "$work"' EXIT

start=$SECONDS
QT_QPA_PLATFORM=offscreen "$build/bench/korvel_bench_SideBySide" "$work" "${options[@]}"
echo "bench/run.sh: measured in $((SECONDS - start)) s"
