# JUCE's VST3 wrapper with patches/vst3-wrapper.patch applied (the patch says
# why), compiled in place of the original. The patch goes onto a copy in the build
# tree, so it applies alike to a JUCE source tree and to an installed JUCE package.
find_program(QEL_PATCH_PROGRAM patch REQUIRED)

set(qel_wrapper_patch ${CMAKE_CURRENT_LIST_DIR}/patches/vst3-wrapper.patch)
set(qel_wrapper_name juce_audio_plugin_client_VST3.cpp)

get_target_property(qel_wrapper_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
set(qel_wrapper_original ${qel_wrapper_sources})
list(FILTER qel_wrapper_original INCLUDE REGEX "/${qel_wrapper_name}$")
if(NOT qel_wrapper_original)
    message(FATAL_ERROR "JUCE's VST3 wrapper (${qel_wrapper_name}) is not among its sources")
endif()

# The patch is written with plain line ends; some JUCE trees ship the wrapper with CRLF.
set(qel_wrapper_work ${CMAKE_BINARY_DIR}/juce-patched/work)
file(REMOVE_RECURSE ${qel_wrapper_work})
file(READ ${qel_wrapper_original} qel_wrapper_text)
string(REPLACE "\r\n" "\n" qel_wrapper_text "${qel_wrapper_text}")
file(WRITE ${qel_wrapper_work}/juce_audio_plugin_client/${qel_wrapper_name} "${qel_wrapper_text}")

execute_process(
    COMMAND ${QEL_PATCH_PROGRAM} --batch --forward --quiet -p1 -i ${qel_wrapper_patch}
    WORKING_DIRECTORY ${qel_wrapper_work}
    RESULT_VARIABLE qel_patch_result
    OUTPUT_VARIABLE qel_patch_output
    ERROR_VARIABLE qel_patch_output)
if(qel_patch_result)
    message(FATAL_ERROR "The VST3 wrapper patch does not apply to ${qel_wrapper_original}:\n${qel_patch_output}")
endif()

# Only a changed result touches the file the build compiles.
set(qel_wrapper_patched ${CMAKE_BINARY_DIR}/juce-patched/${qel_wrapper_name})
file(COPY_FILE ${qel_wrapper_work}/juce_audio_plugin_client/${qel_wrapper_name} ${qel_wrapper_patched} ONLY_IF_DIFFERENT)
file(REMOVE_RECURSE ${qel_wrapper_work})

list(TRANSFORM qel_wrapper_sources REPLACE ".*/${qel_wrapper_name}$" ${qel_wrapper_patched})
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${qel_wrapper_sources}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qel_wrapper_original} ${qel_wrapper_patch})
