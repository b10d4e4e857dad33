# Builds the 1.44 MB FAT12 diskette image the utility is handed out on:
# KORVEDIA.COM and README.TXT (the text with DOS's CR LF line ends).
#
#   cmake -DMFORMAT=... -DMCOPY=... -DPROGRAM=KORVEDIA.COM -DREADME=text
#         -DREADME_OUT=README.TXT -DIMAGE=KORVEDIA.IMG -P make_diskette.cmake
#
# The volume serial number is fixed, so that the same files give the same
# boot sector.
foreach(variable MFORMAT MCOPY PROGRAM README README_OUT IMAGE)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "make_diskette.cmake: ${variable} is not set")
    endif()
endforeach()

file(READ ${README} text)
string(REGEX MATCH "[^\t\n -~]" outside_ascii "${text}")
if(outside_ascii)
    message(FATAL_ERROR "${README}: keep the text to ASCII, which code page 437 shows as it is")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${README_OUT} "${text}")

file(REMOVE ${IMAGE})
execute_process(
    COMMAND ${MFORMAT} -i ${IMAGE} -C -f 1440 -v KORVEDIA -N 19931221 ::
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "mformat could not make ${IMAGE}")
endif()
execute_process(
    COMMAND ${MCOPY} -i ${IMAGE} ${PROGRAM} ${README_OUT} ::/
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${IMAGE})
    message(FATAL_ERROR "mcopy could not put the files onto ${IMAGE}")
endif()
