# Builds the FreeDOS kernel for the diskette: KERNEL.SYS (8086 code, FAT12
# and FAT16) and the FAT12 boot sector that loads it, and keeps the source
# as a tarball to hand out beside them.
#
#   cmake -DSOURCE=dir-or-tarball -DWORK=dir -DWATCOM=... -DNASM=... -DMAKE=...
#         -DHOST_CC=cc -DKERNEL=KERNEL.SYS -DBOOT_SECTOR=fat12com.bin
#         -DSOURCE_TARBALL=out.tar.xz -P build_freedos_kernel.cmake
#
# Only the kernel's own parts are made (its build tools, libraries, drivers,
# boot sectors and the kernel): not SYS.COM, COUNTRY.SYS or SETVER.SYS, so
# a release without its country submodule builds as well.
foreach(variable SOURCE WORK WATCOM NASM MAKE HOST_CC KERNEL BOOT_SECTOR SOURCE_TARBALL)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "build_freedos_kernel.cmake: ${variable} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(REMOVE ${SOURCE_TARBALL})
file(MAKE_DIRECTORY ${WORK}/unpacked)
if(IS_DIRECTORY ${SOURCE})
    file(COPY ${SOURCE}/ DESTINATION ${WORK}/unpacked/freedos-kernel)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E tar cJf ${SOURCE_TARBALL} freedos-kernel
        WORKING_DIRECTORY ${WORK}/unpacked RESULT_VARIABLE status)
else()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E tar xf ${SOURCE}
        WORKING_DIRECTORY ${WORK}/unpacked RESULT_VARIABLE status)
    if(status EQUAL 0 AND SOURCE MATCHES "\\.tar\\.xz$")
        configure_file(${SOURCE} ${SOURCE_TARBALL} COPYONLY)
    elseif(status EQUAL 0)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E tar cJf ${SOURCE_TARBALL} .
            WORKING_DIRECTORY ${WORK}/unpacked RESULT_VARIABLE status)
    endif()
endif()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot unpack the FreeDOS kernel source ${SOURCE}")
endif()

# The top of the source is the folder that holds hdr/version.h.
file(GLOB_RECURSE version_header ${WORK}/unpacked/*/hdr/version.h)
list(LENGTH version_header found)
if(NOT found EQUAL 1)
    message(FATAL_ERROR "${SOURCE} holds no FreeDOS kernel source (hdr/version.h)")
endif()
get_filename_component(tree ${version_header} DIRECTORY)
get_filename_component(tree ${tree} DIRECTORY)

configure_file(${tree}/config.m ${tree}/config.mak COPYONLY)
file(READ ${tree}/mkfiles/owlinux.mak rules)
string(REGEX REPLACE "\nCLT=wcl386[^\n]*" "\nCLT=${HOST_CC} -w -I../hdr -o $@" rules "${rules}")
file(WRITE ${tree}/mkfiles/owlinux.mak "${rules}")

# The kernel's makefile exports its settings to the folders' makefiles; this
# extra goal runs the folders the kernel needs, in the order of its "all".
file(WRITE ${tree}/korvedia.mak
    "korvedia-kernel:\n"
    "\t$(MAKEADJUST)\n"
    "\tcd utils && $(MAKE) production\n"
    "\tcd lib && ( $(TEST_F) libm.lib || $(TOUCH) libm.lib )\n"
    "\tcd drivers && $(MAKE) production\n"
    "\tcd boot && $(MAKE) production\n"
    "\tcd kernel && $(MAKE) production\n"
    "\t$(MAKEREMOVE)\n")
get_filename_component(nasm_dir ${NASM} DIRECTORY)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env WATCOM=${WATCOM} "PATH=${WATCOM}/binl64:${nasm_dir}:$ENV{PATH}"
            ${MAKE} -f makefile -f korvedia.mak korvedia-kernel
            COMPILER=owlinux XCPU=86 XFAT=16 XUPX= XNASM=${NASM}
    WORKING_DIRECTORY ${tree}
    OUTPUT_FILE ${WORK}/build.log ERROR_FILE ${WORK}/build.log
    RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${tree}/bin/kernel.sys)
    message(FATAL_ERROR "the FreeDOS kernel did not build; see ${WORK}/build.log")
endif()

# The kernel's configuration block (the "CONFIG" record at offset 2, laid
# out in hdr/kconfig.h) holds SkipConfigSeconds at offset 12: the kernel
# waits that long for F5 or F8 before CONFIG.SYS. 0 takes only a key that
# is already down, so the diskette reaches the utility without the pause.
file(READ ${tree}/bin/kernel.sys kernel HEX)
string(SUBSTRING "${kernel}" 4 12 signature)
if(NOT signature STREQUAL "434f4e464947")
    message(FATAL_ERROR "${tree}/bin/kernel.sys has no CONFIG block at offset 2")
endif()
configure_file(${tree}/bin/kernel.sys ${KERNEL} COPYONLY)
execute_process(
    COMMAND head -c 1 /dev/zero
    COMMAND dd of=${KERNEL} bs=1 seek=12 conv=notrunc status=none
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot set the kernel's F5/F8 wait in ${KERNEL}")
endif()
configure_file(${tree}/boot/fat12com.bin ${BOOT_SECTOR} COPYONLY)
