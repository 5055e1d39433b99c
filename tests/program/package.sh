#!/usr/bin/env bash
# Makes the Debian package as scripts/package.sh does and checks what a user installs:
# its name, its files (all under /usr), its dependencies, the desktop entry, the
# AppStream metadata, the manual page, the program in it, and lintian's verdict.
#   package.sh BUILD-FOLDER
set -uo pipefail
build=$(cd "${1:?usage: package.sh BUILD-FOLDER}" && pwd)
work=$(mktemp -d "$build/package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"; echo "1 failed"; exit 1
fi
architecture=$(dpkg --print-architecture)
debs=("$work"/korvel_*_"$architecture".deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
    ls "$work"; echo "FAIL no single korvel_<version>_$architecture.deb"; exit 1
fi
deb=${debs[0]}
ok "package $(basename "$deb")"

# Control fields.
[[ $(dpkg-deb -f "$deb" Package) == korvel ]] || fail "package name"
version=$(dpkg-deb -f "$deb" Version)
[[ $(basename "$deb") == "korvel_${version}_${architecture}.deb" ]] || fail "file name does not carry version $version"
depends=$(dpkg-deb -f "$deb" Depends)
# The package names alone, one a line.
sed 's/([^)]*)//g; s/ //g' <<<"$depends" | tr ',|' '\n\n' >"$work/depends"
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libicu72 libexiv2-27 \
              libheif1 libavformat59 zlib1g qt6-qpa-plugins qt6-translations-l10n shared-mime-info xdg-utils; do
    grep -qxF "$needed" "$work/depends" || fail "Depends lacks $needed: $depends"
done
ok "dependencies: $depends"

# Files: everything under /usr, and what a user looks for where Debian puts it.
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/files"
if grep -vE '^\./(usr(/.*)?)?$' "$work/files"; then fail "files outside /usr"; fi
for path in ./usr/bin/korvel \
            ./usr/share/applications/korvel.desktop \
            "./usr/share/metainfo/$(grep -oP '(?<=^KORVEL_APP_ID:STRING=).*' "$build/CMakeCache.txt").metainfo.xml" \
            ./usr/share/man/man1/korvel.1.gz \
            ./usr/share/doc/korvel/copyright ./usr/share/doc/korvel/changelog.gz \
            ./usr/share/korvel/Hilfe/KorvelHilfe.html \
            ./usr/share/icons/hicolor/scalable/apps/korvel.svg ./usr/share/icons/hicolor/48x48/apps/korvel.png; do
    grep -qxF "$path" "$work/files" || fail "package lacks $path"
done
ok "$(wc -l <"$work/files") entries, all under /usr"

# The unpacked tree: the program on the PATH runs and finds its help page beside it.
root=$work/root
dpkg-deb -x "$deb" "$root"
program=$(readlink -f "$root/usr/bin/korvel")
[[ $program == "$root"/usr/lib/* && -x $program ]] || fail "usr/bin/korvel leads to $program"
[[ -f $(dirname "$program")/Hilfe/KorvelHilfe.html ]] || fail "no help page beside $program"
if env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/korvel" --version | grep -qx "Korvel $version"; then
    ok "korvel --version from the package"
else
    fail "korvel --version from the package"
fi
file "$program" | grep -q 'not stripped' && fail "the program in the package is not stripped"

desktop-file-validate "$root/usr/share/applications/korvel.desktop" && ok "desktop-file-validate" \
    || fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >"$work/appstream" 2>&1 \
    && ok "appstreamcli validate --no-net" || { cat "$work/appstream"; fail "appstreamcli validate"; }
if zcat "$root/usr/share/man/man1/korvel.1.gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z -k 2>"$work/groff" \
   && [[ ! -s $work/groff ]]; then
    ok "manual page without groff warnings"
else
    cat "$work/groff"; fail "manual page"
fi
head -1 "$root/usr/share/doc/korvel/copyright" \
    | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "copyright file not in the machine-readable format"

# lintian: errors fail, warnings are shown.
if lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1; then
    ok "lintian shows no error"
else
    fail "lintian"
fi
sed 's/^/     /' "$work/lintian"

echo "$failures failed"
[[ $failures -eq 0 ]]
