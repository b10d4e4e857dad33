# The FreeDOS kernel of the bootable diskette, built from its source for the
# 8086 with FAT12 and FAT16 (XCPU=86 XFAT=16) by Open Watcom and nasm.
#
# The source (a directory or a tarball, GNU GPL version 2) is taken from
# $FREEDOS_KERNEL_SRC when that is set, else from the toolchains folder
# beside the project, else from /opt/freedos-kernel, where
# scripts/install-deps puts the published release. The tarball it was built
# from is installed beside the image, as the GPL asks of whoever passes the
# kernel on.

set(FREEDOS_KERNEL_TARBALL_NAME freedos-kernel-2046-src.tar.xz)
set(FREEDOS_KERNEL_INSTALLED_DIR /opt/freedos-kernel)
if(DEFINED ENV{FREEDOS_KERNEL_SRC} AND EXISTS "$ENV{FREEDOS_KERNEL_SRC}")
    set(freedos_kernel_default "$ENV{FREEDOS_KERNEL_SRC}")
elseif(EXISTS ${PROJECT_SOURCE_DIR}/../shared/toolchains/${FREEDOS_KERNEL_TARBALL_NAME})
    get_filename_component(freedos_kernel_default
        ${PROJECT_SOURCE_DIR}/../shared/toolchains/${FREEDOS_KERNEL_TARBALL_NAME} ABSOLUTE)
else()
    file(GLOB freedos_kernel_default ${FREEDOS_KERNEL_INSTALLED_DIR}/*.tar.*)
endif()
set(KORVEDIA_FREEDOS_KERNEL_SRC "${freedos_kernel_default}" CACHE PATH
    "FreeDOS kernel source: a directory or a tarball")
if(NOT KORVEDIA_FREEDOS_KERNEL_SRC OR NOT EXISTS "${KORVEDIA_FREEDOS_KERNEL_SRC}")
    message(FATAL_ERROR "FreeDOS kernel source not found: run scripts/install-deps, or set "
                        "FREEDOS_KERNEL_SRC to its directory or tarball "
                        "(https://github.com/FDOS/kernel/releases)")
endif()

find_program(KORVEDIA_NASM NAMES nasm REQUIRED)
find_program(KORVEDIA_GNU_MAKE NAMES make gmake REQUIRED)
# The kernel's two build-time tools (exeflat, patchobj) run on Linux; Open
# Watcom's 16-bit tarball cannot build them, the system's C compiler can.
find_program(KORVEDIA_HOST_CC NAMES cc gcc clang REQUIRED)

set(FREEDOS_KERNEL_BUILD_DIR ${CMAKE_CURRENT_BINARY_DIR}/freedos-kernel)
set(FREEDOS_KERNEL_FILE ${CMAKE_CURRENT_BINARY_DIR}/KERNEL.SYS)
set(FREEDOS_BOOT_SECTOR_FILE ${CMAKE_CURRENT_BINARY_DIR}/fat12com.bin)
set(FREEDOS_KERNEL_SOURCE_FILE ${CMAKE_CURRENT_BINARY_DIR}/${FREEDOS_KERNEL_TARBALL_NAME})
if(IS_DIRECTORY ${KORVEDIA_FREEDOS_KERNEL_SRC})
    file(GLOB_RECURSE freedos_kernel_inputs CONFIGURE_DEPENDS ${KORVEDIA_FREEDOS_KERNEL_SRC}/*)
else()
    set(freedos_kernel_inputs ${KORVEDIA_FREEDOS_KERNEL_SRC})
endif()
add_custom_command(
    OUTPUT ${FREEDOS_KERNEL_FILE} ${FREEDOS_BOOT_SECTOR_FILE} ${FREEDOS_KERNEL_SOURCE_FILE}
    COMMAND ${CMAKE_COMMAND}
            -DSOURCE=${KORVEDIA_FREEDOS_KERNEL_SRC} -DWORK=${FREEDOS_KERNEL_BUILD_DIR}
            -DWATCOM=${KORVEDIA_WATCOM} -DNASM=${KORVEDIA_NASM} -DMAKE=${KORVEDIA_GNU_MAKE}
            -DHOST_CC=${KORVEDIA_HOST_CC}
            -DKERNEL=${FREEDOS_KERNEL_FILE} -DBOOT_SECTOR=${FREEDOS_BOOT_SECTOR_FILE}
            -DSOURCE_TARBALL=${FREEDOS_KERNEL_SOURCE_FILE}
            -P ${DOS_SOURCE_DIR}/build_freedos_kernel.cmake
    DEPENDS ${freedos_kernel_inputs} ${DOS_SOURCE_DIR}/build_freedos_kernel.cmake
    COMMENT "DOS: FreeDOS kernel from ${KORVEDIA_FREEDOS_KERNEL_SRC}"
    VERBATIM)
add_custom_target(freedos_kernel ALL DEPENDS ${FREEDOS_KERNEL_FILE} ${FREEDOS_BOOT_SECTOR_FILE})
