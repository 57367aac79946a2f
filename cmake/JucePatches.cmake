# JUCE's plug-in wrappers with the project's patches applied (each patch says
# why), compiled in place of the originals. A patch goes onto a copy in the build
# tree, so it applies alike to a JUCE source tree and to an installed JUCE package;
# one that no longer applies stops the configuration.
find_program(QEL_PATCH_PROGRAM patch REQUIRED)

function(qel_patch_juce_wrapper format patch)
    set(name juce_audio_plugin_client_${format}.cpp)
    get_target_property(sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
    set(original ${sources})
    list(FILTER original INCLUDE REGEX "/${name}$")
    if(NOT original)
        message(FATAL_ERROR "JUCE's ${format} wrapper (${name}) is not among its sources")
    endif()

    # Patches are written with plain line ends; some JUCE trees ship CRLF.
    set(work ${CMAKE_BINARY_DIR}/juce-patched/work)
    file(REMOVE_RECURSE ${work})
    file(READ ${original} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE ${work}/juce_audio_plugin_client/${name} "${text}")

    execute_process(
        COMMAND ${QEL_PATCH_PROGRAM} --batch --forward --quiet -p1 -i ${patch}
        WORKING_DIRECTORY ${work}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(result)
        message(FATAL_ERROR "${patch} does not apply to ${original}:\n${output}")
    endif()

    # Only a changed result touches the file the build compiles.
    set(patched ${CMAKE_BINARY_DIR}/juce-patched/${name})
    file(COPY_FILE ${work}/juce_audio_plugin_client/${name} ${patched} ONLY_IF_DIFFERENT)
    file(REMOVE_RECURSE ${work})

    list(TRANSFORM sources REPLACE ".*/${name}$" ${patched})
    set_target_properties(juce_audio_plugin_client_${format} PROPERTIES INTERFACE_SOURCES "${sources}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${original} ${patch})
endfunction()

qel_patch_juce_wrapper(VST3 ${CMAKE_CURRENT_LIST_DIR}/patches/vst3-wrapper.patch)
qel_patch_juce_wrapper(LV2 ${CMAKE_CURRENT_LIST_DIR}/patches/lv2-wrapper.patch)
