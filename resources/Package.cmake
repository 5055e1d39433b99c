# The Debian package: "cpack -G DEB" in the build folder (or scripts/package.sh) makes
# korvel_<version>_<arch>.deb of what the install rules place under /usr.
#
# dpkg-shlibdeps finds the libraries the program links; the packages it needs at run
# time that are no libraries are named here: Qt's platform plugins (no window without
# them), Qt's German texts, the MIME database for the file types, and xdg-utils for the
# file manager and the help page in the browser.
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VENDOR "Tindel Software")
set(CPACK_PACKAGE_CONTACT "Tindel Software <${KORVEL_MAINTAINER_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch renamer for the files of one folder")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KORVEL_HOMEPAGE}")
# The four parts the program shows with --version (CPack would take three).
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package carries the program without its debugging data.
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, shared-mime-info, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme, hicolor-icon-theme")
# Folders that belong to other packages (/usr, /usr/share …) are not claimed.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# CPack puts the summary above these lines as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Korvel renames hundreds of photos, scans or recordings of one folder at
once: pick the folder, select the files, and describe the new names with a
mask of a running number, the old name and the file's date or the photo's
recording date. A preview follows every keystroke; every new name is checked
before the first file is touched, no existing file is ever overwritten, and a
rename can be undone, also after a crash.
.
The user interface is German.")

include(CPack)
