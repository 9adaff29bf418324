# Debian's hardening flags (stack protector, _FORTIFY_SOURCE, format checks, full RELRO with
# immediate binding; PIE is the compiler's default) for every target, as dpkg-buildflags gives
# them, so that the programs built for the package are built as Debian builds its own. The
# optimisation and debug flags stay the build type's; a packager's own DEB_BUILD_MAINT_OPTIONS
# is honoured. Without dpkg-buildflags (not a Debian system) nothing is added.

option(TELVA_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)

if(NOT TELVA_HARDENING OR TELVA_SANITIZE)
    return()
endif()
find_program(DPKG_BUILDFLAGS_EXECUTABLE dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS_EXECUTABLE)
    message(STATUS "dpkg-buildflags not found: building without Debian's hardening flags")
    return()
endif()

if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
    set(telva_maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
else()
    # Every hardening feature (bindnow included); no build paths in the flags, so that work trees
    # share one compiler cache.
    set(telva_maint_options "hardening=+all reproducible=-fixfilepath,-fixdebugpath")
endif()

function(telva_dpkg_buildflags kind out)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env "DEB_BUILD_MAINT_OPTIONS=${telva_maint_options}"
                "${DPKG_BUILDFLAGS_EXECUTABLE}" --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # The build type decides optimisation and debug information.
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*)$")
    set(${out} "${flags}" PARENT_SCOPE)
endfunction()

telva_dpkg_buildflags(CPPFLAGS hardening_cppflags)
telva_dpkg_buildflags(CXXFLAGS hardening_cxxflags)
telva_dpkg_buildflags(LDFLAGS hardening_ldflags)

foreach(flag IN LISTS hardening_cppflags)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
        # glibc warns (an error with -Werror) when fortifying unoptimised code.
        add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
    else()
        add_compile_options("${flag}")
    endif()
endforeach()
add_compile_options(${hardening_cxxflags})
add_link_options(${hardening_ldflags})
list(JOIN hardening_cppflags " " shown_cppflags)
list(JOIN hardening_cxxflags " " shown_cxxflags)
list(JOIN hardening_ldflags " " shown_ldflags)
message(STATUS "Hardening flags (dpkg-buildflags): ${shown_cppflags} ${shown_cxxflags} ${shown_ldflags}")
