# cmake --install: the plug-ins (VST3, LV2, CLAP) where hosts look for them, the Standalone as
# bin/qel-sorvek with its desktop entry and icon, sorvek-render, man pages, the
# shipped tunings (where the editor's settings menu finds them), the preset library, and the licence
# and readme. Per user: tools/install-user.sh.
set(CMAKE_INSTALL_DOCDIR "share/doc/qel-sorvek" CACHE PATH "Documentation (the licence and readme)")
include(GNUInstallDirs)

# Hosts search <prefix>/lib/vst3, <prefix>/lib/lv2 and <prefix>/lib/clap, never the multiarch folders.
set(QEL_INSTALL_VST3DIR "lib/vst3" CACHE PATH "Where the VST3 bundle goes")
set(QEL_INSTALL_LV2DIR "lib/lv2" CACHE PATH "Where the LV2 bundle goes")
set(QEL_INSTALL_CLAPDIR "lib/clap" CACHE PATH "Where the CLAP module goes")

foreach(format VST3 LV2)
    install(DIRECTORY "$<TARGET_GENEX_EVAL:QelSorvek_${format},$<TARGET_PROPERTY:QelSorvek_${format},JUCE_PLUGIN_ARTEFACT_FILE>>"
            DESTINATION ${QEL_INSTALL_${format}DIR}
            USE_SOURCE_PERMISSIONS)
endforeach()

# A module that hosts load, not a program: not executable.
if(TARGET QelSorvek_CLAP)
    install(FILES $<TARGET_FILE:QelSorvek_CLAP> DESTINATION ${QEL_INSTALL_CLAPDIR})
endif()

install(PROGRAMS $<TARGET_FILE:QelSorvek_Standalone> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME qel-sorvek)
if(TARGET sorvek-render)
    install(TARGETS sorvek-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES packaging/qel-sorvek.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/qel-sorvek.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

foreach(page qel-sorvek sorvek-render)
    configure_file(packaging/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The shipped tunings are those data/tunings/shipped.txt lists, one file name a line.
file(STRINGS data/tunings/shipped.txt shipped_tunings)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/tunings/shipped.txt)
list(TRANSFORM shipped_tunings PREPEND data/tunings/)
install(FILES ${shipped_tunings} DESTINATION ${CMAKE_INSTALL_DATADIR}/qel-sorvek/tunings)

# The preset library is what data/presets/shipped.txt lists, "Category/Name.sorvekpreset" a line;
# a component of its own, which a per-user install puts beside the user's own presets, not among them.
file(STRINGS data/presets/shipped.txt shipped_presets)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/presets/shipped.txt)
foreach(preset IN LISTS shipped_presets)
    get_filename_component(category "${preset}" DIRECTORY)
    install(FILES "data/presets/${preset}" DESTINATION "${CMAKE_INSTALL_DATADIR}/qel-sorvek/presets/${category}"
            COMPONENT library)
endforeach()

install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
