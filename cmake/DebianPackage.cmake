# The Debian package: cpack -G DEB in the build folder makes telva_<version>_<arch>.deb.
# Depends come from the libraries the programs really link (dpkg-shlibdeps) plus what they load
# at run time. The maintainer scripts make the all-users data folder (telva-setup-data, never
# overwriting) and never delete it.

# A packager names the maintainer and the home page when configuring (README, "Building the
# package"): -DTELVA_PACKAGE_MAINTAINER="Name <address>" -DTELVA_PACKAGE_HOMEPAGE=https://...
set(TELVA_PACKAGE_MAINTAINER "Sevrin <telva@sevrin.example>" CACHE STRING
    "Maintainer named in the Debian package")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "telva")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Sevrin")
set(CPACK_PACKAGE_CONTACT "${TELVA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simple visual-motor reaction test for psychologists")
set(CPACK_STRIP_FILES ON)
set(CPACK_TELVA_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/debian/strip-binaries.cmake")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TELVA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TELVA_PACKAGE_HOMEPAGE}") # cmake/DesktopIntegration.cmake
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; an empty line separates paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Telva runs a simple visual-motor reaction test taken with both hands: white
squares on a black full screen, one key per hand, reaction times in whole
milliseconds. It keeps testers, groups, logical databases and stored tests in
Firebird database files opened with the embedded engine, computes the
reaction statistics and indices, and shows, prints and exports a written
conclusion with tables and charts. The interface is in Russian.

Installing the package prepares the all-users data folder
/var/lib/sevrin/telva, shared by the members of the group telva. Removing or
purging the package never deletes that folder: it holds the test results.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so invisible to dpkg-shlibdeps: the embedded engine and its character
# sets; groupadd for telva-setup-data; a font with Cyrillic letters.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, passwd, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, firebird3.0-utils")

# /usr/share/doc/telva: the copyright file, the package's changelog and the user's part of the
# README (packaging/debian/user-readme.awk), compressed as Debian wants them. The program's own
# help and instruction stay under share/telva, where it finds them.
string(TIMESTAMP TELVA_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC) # honours SOURCE_DATE_EPOCH
set(TELVA_DEB_VERSION "${PROJECT_VERSION}")
set(package_files "${CMAKE_BINARY_DIR}/debian-package")
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/changelog" "${package_files}/changelog" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/copyright" "${package_files}/copyright" @ONLY)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
find_program(AWK_EXECUTABLE awk REQUIRED)
execute_process(COMMAND "${GZIP_EXECUTABLE}" -9nkf "${package_files}/changelog" COMMAND_ERROR_IS_FATAL ANY)
add_custom_command(
    OUTPUT "${package_files}/README.md.gz"
    COMMAND "${AWK_EXECUTABLE}" -f "${PROJECT_SOURCE_DIR}/packaging/debian/user-readme.awk"
            "${PROJECT_SOURCE_DIR}/README.md" > "${package_files}/README.md"
    COMMAND "${GZIP_EXECUTABLE}" -9nkf "${package_files}/README.md"
    DEPENDS "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/packaging/debian/user-readme.awk"
    COMMENT "The user's README for /usr/share/doc/telva")
add_custom_target(package_documentation ALL DEPENDS "${package_files}/README.md.gz")
install(FILES "${package_files}/copyright" "${package_files}/changelog.gz" "${package_files}/README.md.gz"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/telva)
# What lintian says that this package does on purpose, each with its reason.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME telva)

set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/packaging/debian/postinst" "${PROJECT_SOURCE_DIR}/packaging/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
