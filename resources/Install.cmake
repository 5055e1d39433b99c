# Installation: the korvel executable with its help pages, the desktop entry, the
# AppStream metadata, the manual page and the application icon; with the Debian
# package's copyright and changelog under share/doc/korvel.
#
# The program opens Hilfe/KorvelHilfe.html from the folder of its executable. So the
# executable gets a folder of its own under the library directory (as many Debian
# packages keep their private programs), the help pages go with the other
# architecture-independent data under share/korvel, a relative link puts them beside
# the executable, and a relative link in the binary directory puts "korvel" on the
# PATH. The links are relative, so the tree works under any prefix and DESTDIR.
include(GNUInstallDirs)

# Who makes Korvel, as software centres and the package name them; one place for both.
set(KORVEL_APP_ID "de.tindel.Korvel" CACHE STRING "AppStream component id")
set(KORVEL_HOMEPAGE "https://www.tindel.de/korvel" CACHE STRING
    "Web address of the program; the AppStream screenshot lies under it in screenshots/")
set(KORVEL_MAINTAINER_MAIL "korvel@tindel.de" CACHE STRING "Mail address of the package's maintainer")

# Files made from templates, and the compressed ones Debian wants (gzip -n: no time
# stamp, so the same sources give the same package).
set(korvel_generated ${PROJECT_BINARY_DIR}/generated/install)
configure_file(${CMAKE_CURRENT_LIST_DIR}/korvel.metainfo.xml.in
    ${korvel_generated}/${KORVEL_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${korvel_generated}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${korvel_generated}/changelog @ONLY)
find_program(KORVEL_GZIP gzip REQUIRED)
foreach(source ${CMAKE_CURRENT_LIST_DIR}/korvel.1 ${korvel_generated}/changelog)
    get_filename_component(name ${source} NAME)
    set(copy ${korvel_generated}/compressed/${name})
    add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
        COMMAND ${KORVEL_GZIP} -9 -n -f ${copy}
        DEPENDS ${source} VERBATIM)
    list(APPEND korvel_compressed ${copy}.gz)
endforeach()
add_custom_target(korvel_install_files ALL DEPENDS ${korvel_compressed})

set(korvel_program_dir ${CMAKE_INSTALL_LIBDIR}/korvel)
set(korvel_help_dir ${CMAKE_INSTALL_DATADIR}/korvel/Hilfe)

install(TARGETS korvel RUNTIME DESTINATION ${korvel_program_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Hilfe/ DESTINATION ${korvel_help_dir})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/korvel.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${korvel_generated}/${KORVEL_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${korvel_generated}/compressed/korvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${korvel_generated}/copyright ${korvel_generated}/compressed/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/korvel)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/korvel.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/korvel-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME korvel.png)
endforeach()

# Both links are relative between the installed folders; an install prefix given only
# at install time (cmake --install --prefix) keeps them valid.
file(RELATIVE_PATH korvel_link_to_program
    ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/korvel/korvel)
file(RELATIVE_PATH korvel_link_to_help
    ${CMAKE_INSTALL_FULL_LIBDIR}/korvel ${CMAKE_INSTALL_FULL_DATADIR}/korvel/Hilfe)
install(CODE "
    foreach(link \"${CMAKE_INSTALL_BINDIR}/korvel|${korvel_link_to_program}\"
                 \"${korvel_program_dir}/Hilfe|${korvel_link_to_help}\")
        string(REPLACE \"|\" \";\" link \"\${link}\")
        list(GET link 0 name)
        list(GET link 1 target)
        if(IS_ABSOLUTE \"\${name}\")
            set(name \"\$ENV{DESTDIR}\${name}\")
        else()
            set(name \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${name}\")
        endif()
        get_filename_component(folder \"\${name}\" DIRECTORY)
        file(MAKE_DIRECTORY \"\${folder}\")
        file(REMOVE \"\${name}\")
        message(STATUS \"Installing: \${name} -> \${target}\")
        file(CREATE_LINK \"\${target}\" \"\${name}\" SYMBOLIC)
    endforeach()
")
