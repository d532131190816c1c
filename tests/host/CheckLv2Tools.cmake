# Runs lv2ls and lv2info with LV2_PATH set to the folder holding the built bundle (and the folder
# of LV2's own core description, which names the plug-in classes), and checks what a host reads
# there: the bundle is listed under its URI with the plug-in's name, its class, its author without
# a bogus address, its audio ports and the name of its one program.
get_filename_component(search_dir "${BUNDLE_DIR}" DIRECTORY)
set(ENV{LV2_PATH} "${search_dir}")
if(CORE_SPEC_DIR)
    set(ENV{LV2_PATH} "${search_dir}:${CORE_SPEC_DIR}")
endif()

execute_process(COMMAND "${LV2LS}" RESULT_VARIABLE ls_rc OUTPUT_VARIABLE ls_out ERROR_VARIABLE ls_err)
if(NOT ls_rc EQUAL 0)
    message(FATAL_ERROR "lv2ls failed (${ls_rc}): ${ls_err}")
endif()
string(REGEX MATCHALL "[^\n]+" listed "${ls_out}")
list(FIND listed "${URI}" found)
if(found EQUAL -1)
    message(FATAL_ERROR "lv2ls with LV2_PATH=$ENV{LV2_PATH} does not list ${URI}; it listed:\n${ls_out}")
endif()

execute_process(COMMAND "${LV2INFO}" "${URI}" RESULT_VARIABLE info_rc OUTPUT_VARIABLE info_out ERROR_VARIABLE info_err)
if(NOT info_rc EQUAL 0)
    message(FATAL_ERROR "lv2info ${URI} failed (${info_rc}): ${info_err}")
endif()
get_filename_component(bundle_name "${BUNDLE_DIR}" NAME)
set(expectations
    "${URI}"
    "Bundle:[ \t]+file://[^\n]*/${bundle_name}/"
    "Name:[ \t]+Veltrane"
    "Author:[ \t]+morvDSP"
    "lv2core#AudioPort"
    "Presets:[ \t]*\n[ \t]+Current settings\n")
if(CORE_SPEC_DIR)
    # Hosts file the plug-in by its class: Carla and Ardour put it with the distortion effects.
    list(APPEND expectations "Class:[ \t]+Distortion Plugin")
endif()
foreach(expected ${expectations})
    if(NOT info_out MATCHES "${expected}")
        message(FATAL_ERROR "lv2info output lacks '${expected}':\n${info_out}")
    endif()
endforeach()

# An author's address, if there is one, is a mailto: address (an empty one reads as a file).
if(info_out MATCHES "Author Email:[ \t]+([^\n]*)")
    set(address "${CMAKE_MATCH_1}")
    if(NOT address MATCHES "^mailto:")
        message(FATAL_ERROR "lv2info reads the author's address as '${address}':\n${info_out}")
    endif()
endif()

string(REGEX MATCHALL "lv2core#AudioPort" audio_ports "${info_out}")
list(LENGTH audio_ports num_audio_ports)
if(NOT num_audio_ports EQUAL 4)
    message(FATAL_ERROR "expected 4 audio ports (stereo in and out), lv2info shows ${num_audio_ports}:\n${info_out}")
endif()
message(STATUS "lv2ls and lv2info list ${URI} from ${search_dir}")
