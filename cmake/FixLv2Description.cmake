# Mends the bundle's dsp.ttl after JUCE 7.0.5 has generated it:
# - the scale points of choice parameters get their real values (fix-lv2-scale-points.awk);
# - the plug-in is filed as a distortion effect (lv2:DistortionPlugin), where JUCE writes a plain
#   lv2:Plugin and hosts file it under no category;
# - the maintainer's "foaf:mbox <>" goes: JUCE writes the company e-mail there, there is none, and
#   an empty IRI reads as the file's own path.
# Running it twice gives the same file; a description in which the lines to mend are missing
# stops the build.
# Usage: cmake -DAWK=<awk> -DTTL=<path to dsp.ttl> -P FixLv2Description.cmake
if(NOT EXISTS "${TTL}")
    message(FATAL_ERROR "no TTL file at '${TTL}'")
endif()
execute_process(COMMAND "${AWK}" -f "${CMAKE_CURRENT_LIST_DIR}/fix-lv2-scale-points.awk" "${TTL}"
    OUTPUT_FILE "${TTL}.fixed"
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fixing the scale points in ${TTL} failed (${rc})")
endif()

file(READ "${TTL}.fixed" ttl)

set(plain_class "\ta lv2:Plugin ;\n")
set(distortion_class "\ta lv2:Plugin , lv2:DistortionPlugin ;\n")
string(FIND "${ttl}" "${distortion_class}" already_filed)
if(already_filed EQUAL -1)
    string(FIND "${ttl}" "${plain_class}" plain_at)
    if(plain_at EQUAL -1)
        message(FATAL_ERROR "${TTL} has no '${plain_class}' line to add the distortion class to")
    endif()
    string(REPLACE "${plain_class}" "${distortion_class}" ttl "${ttl}")
endif()

string(REPLACE "\t\tfoaf:mbox <> ;\n" "" ttl "${ttl}")

file(WRITE "${TTL}.fixed" "${ttl}")
file(RENAME "${TTL}.fixed" "${TTL}")
