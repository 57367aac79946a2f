# Each library exposes only its own folder. Its include root in the build tree
# holds one link, <folder> -> the source folder, so `#include "<folder>/..."`
# resolves only in targets that link the library: the sound engine cannot reach
# the UI, and neither can reach the plug-in.
function(qel_include_root target folder)
    set(root ${PROJECT_BINARY_DIR}/include/${folder})
    # A folder inside another (plugin/settings) keeps its whole path below the root.
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# JUCE's recommended warnings, which the engine, the UI kit and the plug-in compile with.
add_library(qel_warnings INTERFACE)
target_link_libraries(qel_warnings INTERFACE juce::juce_recommended_warning_flags)

# With QEL_WARNINGS_AS_ERRORS (CI sets it), a warning in the project's own sources
# of `target` fails the build; JUCE's code compiled into the same target is not ours to fix.
function(qel_warnings_as_errors target)
    if(QEL_WARNINGS_AS_ERRORS)
        get_target_property(sources ${target} SOURCES)
        set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Werror)
    endif()
endfunction()

# Headers of a lower layer inside one library: each includes, of that library's
# own headers, only others of the same list. Checked at every configuration, and
# again whenever one of them changes.
function(qel_check_leaf_headers folder)
    set(leaves ${ARGN})
    foreach(header IN LISTS leaves)
        set(path ${PROJECT_SOURCE_DIR}/${folder}/${header})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
        file(STRINGS ${path} includes REGEX "^#include \"${folder}/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^#include \"${folder}/([^\"]+)\".*" "\\1" included "${line}")
            if(NOT included IN_LIST leaves)
                message(FATAL_ERROR "${folder}/${header} includes ${folder}/${included}, which is not of its layer: "
                                    "${leaves}")
            endif()
        endforeach()
    endforeach()
endfunction()
