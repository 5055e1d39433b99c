#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds Korvel in
# build/. Shared by run.sh and test.sh; a second run installs nothing and builds only
# what changed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What the build, the tests and the running program need on Debian 12.
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    libicu-dev zlib1g-dev
    libexiv2-dev libheif-dev libavformat-dev libavcodec-dev libavutil-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    shared-mime-info adwaita-icon-theme hicolor-icon-theme fonts-dejavu-core
    xdg-utils tzdata
    qt6-translations-l10n
    dpkg-dev lintian desktop-file-utils appstream file groff-base
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build="$root/build"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "$(nproc)"
