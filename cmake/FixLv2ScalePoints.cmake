# Runs fix-lv2-scale-points.awk over the bundle's dsp.ttl after JUCE has generated it.
# Usage: cmake -DAWK=<awk> -DTTL=<path to dsp.ttl> -P FixLv2ScalePoints.cmake
if(NOT EXISTS "${TTL}")
    message(FATAL_ERROR "no TTL file at '${TTL}'")
endif()
execute_process(COMMAND "${AWK}" -f "${CMAKE_CURRENT_LIST_DIR}/fix-lv2-scale-points.awk" "${TTL}"
    OUTPUT_FILE "${TTL}.fixed"
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fixing the scale points in ${TTL} failed (${rc})")
endif()
file(RENAME "${TTL}.fixed" "${TTL}")
