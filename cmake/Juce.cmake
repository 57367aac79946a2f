# JUCE 8, in this order: an installed package (Debian 13's juce-modules-source);
# a source tree given as -DFETCHCONTENT_SOURCE_DIR_JUCE=<path>; else the upstream
# tag of the version the project is tested with.
# The package's version file accepts only an exact version request, so the
# major version is checked here instead.
find_package(JUCE CONFIG QUIET)

if(JUCE_FOUND AND NOT JUCE_VERSION VERSION_GREATER_EQUAL 8)
    message(FATAL_ERROR "JUCE: the installed package is ${JUCE_VERSION} (${JUCE_DIR}); JUCE 8 is needed. "
                        "Configure with -DCMAKE_DISABLE_FIND_PACKAGE_JUCE=ON to use a JUCE 8 source tree instead.")
elseif(JUCE_FOUND)
    message(STATUS "JUCE: installed package ${JUCE_VERSION}")
else()
    include(FetchContent)
    FetchContent_Declare(JUCE
        GIT_REPOSITORY https://github.com/juce-framework/JUCE.git
        GIT_TAG 8.0.6
        GIT_SHALLOW ON)
    if(FETCHCONTENT_SOURCE_DIR_JUCE)
        message(STATUS "JUCE: source tree ${FETCHCONTENT_SOURCE_DIR_JUCE}")
    else()
        message(STATUS "JUCE: fetching the 8.0.6 tag")
    endif()
    # Out of `all` and out of `cmake --install`: the project installs its own
    # programs, not JUCE's headers and tools.
    FetchContent_GetProperties(JUCE)
    if(NOT juce_POPULATED)
        FetchContent_Populate(JUCE)
        add_subdirectory(${juce_SOURCE_DIR} ${juce_BINARY_DIR} EXCLUDE_FROM_ALL)
    endif()
endif()

# Every compile of JUCE in the project, plug-in and host alike, shares these.
set(QEL_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0)

include(${CMAKE_CURRENT_LIST_DIR}/JuceBase.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake)

# Compiles a set of JUCE modules once into a static library and hands their
# include paths and definitions on to everything that links it, except JUCE's
# own plug-in format targets, which bring definitions of their own.
function(qel_expose_juce_usage target)
    target_include_directories(${target} INTERFACE
        $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} INTERFACE
        $<$<STREQUAL:$<TARGET_PROPERTY:JUCE_TARGET_KIND_STRING>,>:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>>)
endfunction()

# Compiles `target` against the headers of JUCE modules whose code another target
# of the same binary compiles: their include paths and definitions, not their sources.
function(qel_use_juce_headers target)
    foreach(module IN LISTS ARGN)
        target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach()
endfunction()

# Debian's JUCE tree links the system libpng and libjpeg instead of bundled copies;
# targets that JUCE's own helpers did not create must link them too.
function(qel_link_juce_system_libraries target)
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(${target} PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
endfunction()
