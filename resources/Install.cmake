# Installation: the korvel executable with its help pages, the desktop entry and the
# application icon.
#
# The program opens Hilfe/KorvelHilfe.html from the folder of its executable. So the
# executable gets a folder of its own under the library directory (as many Debian
# packages keep their private programs), the help pages go with the other
# architecture-independent data under share/korvel, a relative link puts them beside
# the executable, and a relative link in the binary directory puts "korvel" on the
# PATH. The links are relative, so the tree works under any prefix and DESTDIR.
include(GNUInstallDirs)

set(korvel_program_dir ${CMAKE_INSTALL_LIBDIR}/korvel)
set(korvel_help_dir ${CMAKE_INSTALL_DATADIR}/korvel/Hilfe)

install(TARGETS korvel RUNTIME DESTINATION ${korvel_program_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Hilfe/ DESTINATION ${korvel_help_dir})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/korvel.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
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
