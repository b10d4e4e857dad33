# The Linux program with its libraries linked in (KORVEDIA_STATIC_LIBS,
# included from host/ where the imported targets live): the C++ run-time,
# ncurses and its terminfo library, libpng and zlib come from their static
# archives, so that a start maps and binds the C library and libm instead
# of nine shared objects. A headless run of the program is over in a few
# milliseconds, of which the dynamic loader's relocations and symbol
# look-ups took about a tenth. The C library stays shared: a fully static
# program finds its exception frames by sorting them all at the first
# throw, which costs more than the loader saves.
#
# The archives stand in for the shared objects in the imported targets, so
# the test programs link them too; only the program takes in the C++
# run-time (the benchmarks share it with the benchmark library).
if(NOT KORVEDIA_STATIC_LIBS)
    return()
endif()

function(korvedia_static_archive variable name)
    find_library(${variable} NAMES lib${name}.a)
    if(NOT ${variable})
        message(FATAL_ERROR "KORVEDIA_STATIC_LIBS: no static archive lib${name}.a")
    endif()
endfunction()

korvedia_static_archive(KORVEDIA_NCURSESW_ARCHIVE ncursesw)
korvedia_static_archive(KORVEDIA_TINFO_ARCHIVE tinfo)
korvedia_static_archive(KORVEDIA_PNG_ARCHIVE png16)
korvedia_static_archive(KORVEDIA_ZLIB_ARCHIVE z)

set_target_properties(PkgConfig::NCURSESW PROPERTIES
    INTERFACE_LINK_LIBRARIES "${KORVEDIA_NCURSESW_ARCHIVE};${KORVEDIA_TINFO_ARCHIVE}")
# FindPNG and FindZLIB may give a location for each configuration as well.
foreach(target_and_archive "PNG::PNG;${KORVEDIA_PNG_ARCHIVE}" "ZLIB::ZLIB;${KORVEDIA_ZLIB_ARCHIVE}")
    list(GET target_and_archive 0 target)
    list(GET target_and_archive 1 archive)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${archive}"
        IMPORTED_LOCATION_RELEASE "${archive}" IMPORTED_LOCATION_DEBUG "${archive}")
endforeach()
target_link_options(korvedia PRIVATE -static-libstdc++ -static-libgcc)
