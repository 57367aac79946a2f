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
