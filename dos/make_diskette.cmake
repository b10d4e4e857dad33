# Builds the 1.44 MB FAT12 diskette image the utility is handed out on. It
# boots: the FreeDOS boot sector loads KERNEL.SYS, whose CONFIG.SYS names
# KORVBOOT.COM as the shell, and that runs KORVEDIA.COM. From a DOS prompt it
# is a plain diskette with KORVEDIA.COM and README.TXT on it. The texts get
# DOS's CR LF line ends.
#
#   cmake -DMFORMAT=... -DMCOPY=... -DBOOT_SECTOR=fat12com.bin -DKERNEL=KERNEL.SYS
#         -DCONFIG=text -DCONFIG_OUT=CONFIG.SYS -DSHELL=KORVBOOT.COM
#         -DPROGRAM=KORVEDIA.COM -DREADME=text -DREADME_OUT=README.TXT
#         -DIMAGE=KORVEDIA.IMG -P make_diskette.cmake
#
# The volume serial number is fixed, so that the same files give the same
# boot sector. KERNEL.SYS is copied first, so that it is the first file of
# the root directory, where DOS's own SYS puts its system files too.
foreach(variable MFORMAT MCOPY BOOT_SECTOR KERNEL CONFIG CONFIG_OUT SHELL PROGRAM README
                 README_OUT IMAGE)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "make_diskette.cmake: ${variable} is not set")
    endif()
endforeach()

# dos_text(<source> <output>): the text with CR LF line ends, ASCII only.
function(dos_text source output)
    file(READ ${source} text)
    string(REGEX MATCH "[^\t\n -~]" outside_ascii "${text}")
    if(outside_ascii)
        message(FATAL_ERROR "${source}: keep the text to ASCII, which code page 437 shows as it is")
    endif()
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${output} "${text}")
endfunction()
dos_text(${README} ${README_OUT})
dos_text(${CONFIG} ${CONFIG_OUT})

file(REMOVE ${IMAGE})
execute_process(
    COMMAND ${MFORMAT} -i ${IMAGE} -C -f 1440 -v KORVEDIA -N 19931221 -B ${BOOT_SECTOR} ::
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "mformat could not make ${IMAGE}")
endif()
execute_process(
    COMMAND ${MCOPY} -i ${IMAGE} ${KERNEL} ${CONFIG_OUT} ${SHELL} ${PROGRAM} ${README_OUT} ::/
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${IMAGE})
    message(FATAL_ERROR "mcopy could not put the files onto ${IMAGE}")
endif()
