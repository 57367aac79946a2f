# JUCE 8, in this order: an installed package; a local source tree given as
# -DFETCHCONTENT_SOURCE_DIR_JUCE=<path>; else the upstream 8.0.4 tag.
find_package(JUCE 8 CONFIG QUIET)

if(JUCE_FOUND)
    message(STATUS "JUCE: installed package ${JUCE_VERSION}")
else()
    include(FetchContent)
    FetchContent_Declare(JUCE
        GIT_REPOSITORY https://github.com/juce-framework/JUCE.git
        GIT_TAG 8.0.4
        GIT_SHALLOW ON)
    if(FETCHCONTENT_SOURCE_DIR_JUCE)
        message(STATUS "JUCE: source tree ${FETCHCONTENT_SOURCE_DIR_JUCE}")
    else()
        message(STATUS "JUCE: fetching the 8.0.4 tag")
    endif()
    FetchContent_MakeAvailable(JUCE)
endif()

# Compiles a set of JUCE modules once into a static library and hands their
# include paths and definitions on to everything that links it, except JUCE's
# own plug-in format targets, which bring definitions of their own.
function(qel_expose_juce_usage target)
    target_include_directories(${target} INTERFACE
        $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} INTERFACE
        $<$<STREQUAL:$<TARGET_PROPERTY:JUCE_TARGET_KIND_STRING>,>:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>>)
endfunction()

set(QEL_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0)

# Debian's JUCE tree links the system libpng and libjpeg instead of bundled copies;
# targets that JUCE's own helpers did not create must link them too.
function(qel_link_juce_system_libraries target)
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(${target} PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
endfunction()
