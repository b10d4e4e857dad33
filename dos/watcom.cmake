# Open Watcom v2 for the 8086 programs: where it is, and the rules that
# compile C++ with wpp, assemble with wasm and link a .COM with wlink.
#
# The toolchain is taken from $WATCOM when that holds it, else from
# /opt/open-watcom-v2, where scripts/install-deps puts it.

find_path(KORVEDIA_WATCOM NAMES binl64/wpp
    PATHS ENV WATCOM /opt/open-watcom-v2
    NO_DEFAULT_PATH
    DOC "Open Watcom v2 (the directory holding binl64/, h/ and lib286/)")
if(NOT KORVEDIA_WATCOM)
    message(FATAL_ERROR "Open Watcom v2 not found: run scripts/install-deps, or set WATCOM to "
                        "the directory holding binl64/wpp")
endif()
set(WATCOM_BIN ${KORVEDIA_WATCOM}/binl64)
set(KORVEDIA_WPP ${WATCOM_BIN}/wpp)
set(KORVEDIA_WASM ${WATCOM_BIN}/wasm)
set(KORVEDIA_WLINK ${WATCOM_BIN}/wlink)
set(KORVEDIA_WDIS ${WATCOM_BIN}/wdis)
# The two helper objects of 32-bit multiply and divide come from here; no
# other part of the C library is linked.
set(WATCOM_CLIB ${KORVEDIA_WATCOM}/lib286/dos/clibs.lib)
set(WATCOM_ENV ${CMAKE_COMMAND} -E env WATCOM=${KORVEDIA_WATCOM})

# 8086 code (-0) in the small model, freestanding: no stack-check calls (-s),
# no default library records (-zl -zls); size first (-os); warnings are
# errors (-we).
set(WATCOM_CXX_FLAGS
    -0 -ms -s -os -zl -zls -bt=dos -zq -zastd=c++11 -we
    -i=${KORVEDIA_WATCOM}/h -i=${PROJECT_SOURCE_DIR}/src -i=${DOS_SOURCE_DIR})
set(WATCOM_ASM_FLAGS -0 -q -we)

# wpp writes no make-style dependencies CMake can read, so every object
# depends on every header of the system and the DOS runtime.
file(GLOB_RECURSE WATCOM_HEADERS CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.h ${DOS_SOURCE_DIR}/*.h)

set(WATCOM_OBJECT_DIR ${CMAKE_CURRENT_BINARY_DIR}/watcom)

# watcom_object(<output variable> <owner variable> <source> <target>): one
# compile or assembly rule; the object lands under watcom/ at the source's
# path relative to the project. An object that several programs link is
# made by the first program's target only; <owner variable> names that
# target. wpp and wasm write their .err files into the object's folder.
function(watcom_object out_var owner_var source target)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    set(object ${WATCOM_OBJECT_DIR}/${relative}.obj)
    set(${out_var} ${object} PARENT_SCOPE)
    get_property(owner GLOBAL PROPERTY "WATCOM_OWNER_${relative}")
    if(owner)
        set(${owner_var} ${owner} PARENT_SCOPE)
        return()
    endif()
    set_property(GLOBAL PROPERTY "WATCOM_OWNER_${relative}" ${target})
    set(${owner_var} ${target} PARENT_SCOPE)
    get_filename_component(object_dir ${object} DIRECTORY)
    file(MAKE_DIRECTORY ${object_dir})
    if(source MATCHES "\\.asm$")
        set(tool ${KORVEDIA_WASM} ${WATCOM_ASM_FLAGS})
        set(depends ${source})
    else()
        set(tool ${KORVEDIA_WPP} ${WATCOM_CXX_FLAGS})
        set(depends ${source} ${WATCOM_HEADERS})
    endif()
    add_custom_command(
        OUTPUT ${object}
        COMMAND ${WATCOM_ENV} ${tool} -fo=${object} ${source}
        DEPENDS ${depends}
        WORKING_DIRECTORY ${object_dir}
        COMMENT "DOS (Watcom): ${relative}"
        VERBATIM COMMAND_EXPAND_LISTS)
endfunction()

# watcom_com_program(<name> SOURCES ...): <name>.COM and its link map
# <name>.map, built by the custom target <name>_com. The start-up object
# must come first: it holds offset 100h, where DOS enters.
#
# wlink links a raw image of the segment from offset 0, and the 256 bytes in
# front of offset 100h are cut off: the linker's own .COM format writes
# some constants wrongly (a different few bytes on every run), its raw
# format writes them as the objects hold them.
function(watcom_com_program name)
    cmake_parse_arguments(PARSE_ARGV 1 COM "" "" "SOURCES")
    string(TOLOWER ${name} target)
    set(objects)
    set(owners)
    set(directives "format raw bin\noption nodefaultlibs, quiet, statics\n")
    foreach(source IN LISTS COM_SOURCES)
        watcom_object(object owner ${source} ${target}_com)
        list(APPEND objects ${object})
        if(NOT owner STREQUAL "${target}_com")
            list(APPEND owners ${owner})
        endif()
        string(APPEND directives "file '${object}'\n")
    endforeach()
    string(APPEND directives "library '${WATCOM_CLIB}'\n")
    set(com ${CMAKE_CURRENT_BINARY_DIR}/${name}.COM)
    set(raw ${CMAKE_CURRENT_BINARY_DIR}/${name}.bin)
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    set(link_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.lnk)
    file(GENERATE OUTPUT ${link_file} CONTENT "${directives}")
    add_custom_command(
        OUTPUT ${com} ${map} ${raw}
        COMMAND ${WATCOM_ENV} ${KORVEDIA_WLINK} name ${raw} option map=${map} @${link_file}
        COMMAND dd if=${raw} of=${com} bs=256 skip=1 status=none
        DEPENDS ${objects} ${link_file}
        COMMENT "DOS (Watcom): linking ${name}.COM"
        VERBATIM)
    add_custom_target(${target}_com ALL DEPENDS ${com})
    if(owners)
        list(REMOVE_DUPLICATES owners)
        add_dependencies(${target}_com ${owners})
    endif()
    set(${name}_OBJECTS ${objects} PARENT_SCOPE)
endfunction()
