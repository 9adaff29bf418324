# ReadStat writes SPSS data files (Debian: libreadstat-dev). Its pkg-config file is used where
# the package has one; Debian's has none, so the header and the library are looked up too.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(PC_ReadStat QUIET readstat)
endif()
find_path(ReadStat_INCLUDE_DIR readstat.h HINTS ${PC_ReadStat_INCLUDE_DIRS})
find_library(ReadStat_LIBRARY NAMES readstat HINTS ${PC_ReadStat_LIBRARY_DIRS})

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(ReadStat REQUIRED_VARS ReadStat_LIBRARY ReadStat_INCLUDE_DIR)

if(ReadStat_FOUND AND NOT TARGET ReadStat::readstat)
    add_library(ReadStat::readstat UNKNOWN IMPORTED)
    set_target_properties(ReadStat::readstat PROPERTIES
        IMPORTED_LOCATION "${ReadStat_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${ReadStat_INCLUDE_DIR}")
endif()
mark_as_advanced(ReadStat_INCLUDE_DIR ReadStat_LIBRARY)
