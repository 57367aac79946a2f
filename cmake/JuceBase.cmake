# juce_core and juce_audio_basics, compiled once into qel_juce_base, which the
# sound engine links alone and everything else through JUCE's own module targets.
#
# JUCE compiles a module's code into every target that links the module. These two
# hand on qel_juce_base instead of their sources, so the engine, the plug-in and
# the host share one compile of them. Nothing in them depends on how the modules
# above are configured (plug-in or host, modal loops, formats), so sharing is safe.
set(qel_base_modules juce_core juce_audio_basics)

add_library(qel_juce_base STATIC)

foreach(module IN LISTS qel_base_modules)
    get_target_property(sources ${module} INTERFACE_SOURCES)
    get_target_property(includes ${module} INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(definitions ${module} INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(libraries ${module} INTERFACE_LINK_LIBRARIES)
    list(REMOVE_ITEM libraries ${qel_base_modules})

    target_sources(qel_juce_base PRIVATE ${sources})
    target_include_directories(qel_juce_base PUBLIC ${includes})
    target_compile_definitions(qel_juce_base PUBLIC ${definitions})
    target_link_libraries(qel_juce_base PUBLIC ${libraries})

    set_target_properties(${module} PROPERTIES INTERFACE_SOURCES "")
    target_link_libraries(${module} INTERFACE qel_juce_base)
endforeach()

target_compile_features(qel_juce_base PUBLIC cxx_std_17)
target_compile_definitions(qel_juce_base PUBLIC ${QEL_JUCE_DEFINITIONS})
target_link_libraries(qel_juce_base PUBLIC qel_exactness PRIVATE juce::juce_recommended_config_flags)

# juce_graphics (with the Harfbuzz it builds), the largest module, likewise in a
# library of its own: its code reads no plug-in, host or message-loop setting
# either. It needs juce_events' headers, not its code, which each target compiles
# with its own settings.
add_library(qel_juce_graphics STATIC)
get_target_property(sources juce_graphics INTERFACE_SOURCES)
get_target_property(includes juce_graphics INTERFACE_INCLUDE_DIRECTORIES)
get_target_property(definitions juce_graphics INTERFACE_COMPILE_DEFINITIONS)
get_target_property(libraries juce_graphics INTERFACE_LINK_LIBRARIES)
list(REMOVE_ITEM libraries juce_events)
target_sources(qel_juce_graphics PRIVATE ${sources})
target_include_directories(qel_juce_graphics PUBLIC ${includes})
target_compile_definitions(qel_juce_graphics PUBLIC ${definitions}
    $<TARGET_PROPERTY:juce_events,INTERFACE_COMPILE_DEFINITIONS>)
target_include_directories(qel_juce_graphics PRIVATE $<TARGET_PROPERTY:juce_events,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(qel_juce_graphics PUBLIC qel_juce_base ${libraries} PRIVATE juce::juce_recommended_config_flags)
# Debian's tree reads images with the system's libpng and libjpeg.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(qel_juce_graphics PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
set_target_properties(juce_graphics PROPERTIES INTERFACE_SOURCES "")
target_link_libraries(juce_graphics INTERFACE qel_juce_graphics)
