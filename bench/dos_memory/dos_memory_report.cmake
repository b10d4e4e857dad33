# The DOS build's size and memory report (dos_memory_report, built here for
# the host): included by dos/CMakeLists.txt, which compiles the DOS objects
# with -fcallgraph-info=su so that each has its call graph beside it.
#
# dos_memory_report(<name> <object>...): prints the size of <name>.COM and
# the most it needs of its 64 KB segment whenever <name>.COM is linked anew,
# and keeps the report in <name>.memory.txt beside it.
set(DOS_MEMORY_DIR ${CMAKE_CURRENT_LIST_DIR})
find_program(KORVEDIA_OBJDUMP NAMES objdump ${CMAKE_OBJDUMP} REQUIRED)
find_program(KORVEDIA_NM NAMES nm ${CMAKE_NM} REQUIRED)

add_executable(dos_memory_report
    ${DOS_MEMORY_DIR}/memory_report.cpp
    ${DOS_MEMORY_DIR}/call_graph.cpp
    ${DOS_MEMORY_DIR}/segment_layout.cpp)

function(dos_memory_report name)
    set(report ${CMAKE_CURRENT_BINARY_DIR}/${name}.memory.txt)
    add_custom_command(
        OUTPUT ${report}
        COMMAND dos_memory_report --nm ${KORVEDIA_NM} --objdump ${KORVEDIA_OBJDUMP}
                --elf ${CMAKE_CURRENT_BINARY_DIR}/${name}.elf
                --com ${CMAKE_CURRENT_BINARY_DIR}/${name}.COM
                --out ${report} --entry com_entry ${ARGN}
        DEPENDS dos_memory_report ${CMAKE_CURRENT_BINARY_DIR}/${name}.COM
        COMMENT "DOS: size and memory of ${name}.COM"
        VERBATIM)
    string(TOLOWER ${name} target)
    add_custom_target(${target}_memory_report ALL DEPENDS ${report})
endfunction()
