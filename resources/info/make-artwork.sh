#!/usr/bin/env bash
# Draws the banner of the information window (banner.png, 1320 × 400 RGBA) and the
# application icon's pixel sizes (../icons/korvel-<size>.png) with DrawArtwork.cpp.
# Run it after changing the drawing and commit the results; the build only uses the
# PNG files. Needs g++, pkg-config, qt6-base-dev and fonts-dejavu-core.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
g++ -std=c++20 -O2 -fPIC "$here/DrawArtwork.cpp" -o "$work/draw-artwork" \
    $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/draw-artwork" "$here" "$here/../icons"
