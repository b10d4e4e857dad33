# Link-time optimisation of the Linux program (KORVEDIA_LTO, GCC): the
# system, its PC services on the simulator, the simulated PC and the host
# code are compiled for it, and the program (and the benchmarks) link with
# it. The objects keep their ordinary code as well (fat LTO objects), so the
# test programs link as before, without a link-time pass of their own each.
# The simulated processor (sim/x86) is left out: measured on its own it runs
# slower with it.
if(NOT KORVEDIA_LTO)
    return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(STATUS "KORVEDIA_LTO is for GCC; ${CMAKE_CXX_COMPILER_ID} builds without it")
    return()
endif()

set(lto_compile -flto=auto -ffat-lto-objects)
foreach(library korvedia_sim korvedia_sim_pc korvedia_system korvedia_host)
    target_compile_options(${library} PRIVATE ${lto_compile})
endforeach()

get_target_property(sim_sources korvedia_sim SOURCES)
list(FILTER sim_sources INCLUDE REGEX "/sim/x86/")
set_source_files_properties(${sim_sources} DIRECTORY ${PROJECT_SOURCE_DIR}/sim
    PROPERTIES COMPILE_OPTIONS -fno-lto)

foreach(program korvedia korvedia_bench)
    if(TARGET ${program})
        target_link_options(${program} PRIVATE -flto=auto)
    endif()
endforeach()
