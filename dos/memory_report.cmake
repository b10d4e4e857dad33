# The DOS build's size and memory report (dos_memory_report, whose sources
# are in dos/memory_report/, built here for the host): included by
# dos/CMakeLists.txt.
#
# dos_memory_report(<name>): prints the size of <name>.COM and the most it
# needs of its 64 KB segment whenever <name>.COM is linked anew, and keeps
# the report in <name>.memory.txt beside it. The build fails when code,
# data, heap and the stack's reserve do not fit the segment.
set(DOS_MEMORY_DIR ${DOS_SOURCE_DIR}/memory_report)

add_executable(dos_memory_report
    ${DOS_MEMORY_DIR}/memory_report.cpp
    ${DOS_MEMORY_DIR}/call_graph.cpp
    ${DOS_MEMORY_DIR}/link_map.cpp)

function(dos_memory_report name)
    set(report ${CMAKE_CURRENT_BINARY_DIR}/${name}.memory.txt)
    add_custom_command(
        OUTPUT ${report}
        COMMAND ${WATCOM_ENV} $<TARGET_FILE:dos_memory_report>
                --objdump ${KORVEDIA_OBJDUMP} --wdis ${KORVEDIA_WDIS}
                --com ${CMAKE_CURRENT_BINARY_DIR}/${name}.COM
                --map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map
                --out ${report} --entry com_entry_
        DEPENDS dos_memory_report ${CMAKE_CURRENT_BINARY_DIR}/${name}.COM
                ${CMAKE_CURRENT_BINARY_DIR}/${name}.map
        COMMENT "DOS: size and memory of ${name}.COM"
        VERBATIM)
    string(TOLOWER ${name} target)
    add_custom_target(${target}_memory_report ALL DEPENDS ${report})
    # After the link's own target: otherwise a parallel build runs the link
    # rule for both targets at once, and one reads the program the other is
    # still writing.
    add_dependencies(${target}_memory_report ${target}_com)
endfunction()
