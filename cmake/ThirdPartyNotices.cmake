# The third-party notices: one text file that gathers, after a short header, the notices of the
# code that a binary contains (the parts in resources/licences/, one file per project).
#
# veltrane_write_third_party_notices(<output file> FOR <binaries> SCOPE <sentence>
#                                    LICENCE <where the GPL text is> PARTS <part>...)
#   FOR      what the file covers, for its title: "the VST3", "the LV2", ...
#   SCOPE    the header's paragraph on which binaries hold the code whose notices follow
#   LICENCE  where the reader finds the GPL's text
#   PARTS    file names in resources/licences/, without ".txt", in the order to give them
#
# The file is written when CMake configures, and only when its text changes (so what copies it
# is not rerun for nothing); an edited part makes the next build configure again.

set(VELTRANE_NOTICES_PARTS_DIR "${CMAKE_CURRENT_LIST_DIR}/../resources/licences")
set(VELTRANE_NOTICES_FILE_NAME "THIRD-PARTY-NOTICES.txt")

function(veltrane_write_third_party_notices output)
    cmake_parse_arguments(PARSE_ARGV 1 NOTICES "" "FOR;SCOPE;LICENCE" "PARTS")
    set(title "Veltrane ${PROJECT_VERSION}: third-party notices for ${NOTICES_FOR}")
    string(REGEX REPLACE "." "=" underline "${title}")

    set(contents "")
    set(body "")
    set(number 1)
    foreach(part IN LISTS NOTICES_PARTS)
        set(part_file "${VELTRANE_NOTICES_PARTS_DIR}/${part}.txt")
        if(NOT EXISTS "${part_file}")
            message(FATAL_ERROR "no third-party notice '${part_file}'")
        endif()
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${part_file}")
        # A part starts with its heading, underlined; here the heading gets its number.
        file(READ "${part_file}" text)
        string(REGEX MATCH "^([^\n]+)\n-+\n" heading_lines "${text}")
        if(NOT heading_lines)
            message(FATAL_ERROR "${part_file} does not start with an underlined heading")
        endif()
        set(heading "${number}. ${CMAKE_MATCH_1}")
        string(LENGTH "${heading_lines}" skip)
        string(SUBSTRING "${text}" ${skip} -1 text)
        string(REGEX REPLACE "." "-" heading_underline "${heading}")
        string(APPEND contents "  ${heading}\n")
        string(APPEND body "\n\n${heading}\n${heading_underline}\n${text}")
        math(EXPR number "${number} + 1")
    endforeach()

    set(text "${title}\n${underline}\n\n${VELTRANE_COPYRIGHT}\n\n")
    string(APPEND text "Veltrane is free software under the GNU General Public License, version 3: see\n")
    string(APPEND text "${NOTICES_LICENCE}.\n")
    string(APPEND text "The fonts built into it are under the SIL Open Font License, Version 1.1: see\n")
    string(APPEND text "OFL-Montserrat.txt and OFL-Jost.txt.\n\n")
    string(APPEND text "${NOTICES_SCOPE}\n\n${contents}${body}")

    file(WRITE "${output}.new" "${text}")
    configure_file("${output}.new" "${output}" COPYONLY)
    file(REMOVE "${output}.new")
endfunction()
