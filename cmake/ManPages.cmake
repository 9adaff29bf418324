# Manual pages: docs/man/<name>.<section>.scd (English) and docs/man/<language>/ (translations),
# turned into roff by scdoc at build time and installed compressed, as Debian wants them.
# The pages' date is the build's (SOURCE_DATE_EPOCH when set, for reproducible builds).

find_program(SCDOC_EXECUTABLE scdoc REQUIRED)
find_program(GZIP_EXECUTABLE gzip REQUIRED)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(telva_man_date "$ENV{SOURCE_DATE_EPOCH}")
else()
    string(TIMESTAMP telva_man_date "%s" UTC)
endif()

set(telva_man_pages)
file(GLOB telva_man_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/docs/man/*.scd" "${PROJECT_SOURCE_DIR}/docs/man/*/*.scd")
foreach(source IN LISTS telva_man_sources)
    get_filename_component(page "${source}" NAME_WLE) # telva.1
    get_filename_component(folder "${source}" DIRECTORY)
    get_filename_component(folder_name "${folder}" NAME)
    string(REGEX REPLACE "^.*\\.([1-9])$" "\\1" section "${page}")
    if(folder_name STREQUAL "man")
        set(language_path "")
    else()
        set(language_path "${folder_name}/")
    endif()

    set(configured "${CMAKE_BINARY_DIR}/man/${language_path}${page}.scd")
    set(roff "${CMAKE_BINARY_DIR}/man/${language_path}${page}")
    set(output "${roff}.gz")
    configure_file("${source}" "${configured}" @ONLY)
    add_custom_command(
        OUTPUT "${roff}" "${output}"
        COMMAND "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${telva_man_date}"
                sh -c "\"$0\" < \"$1\" > \"$2\"" "${SCDOC_EXECUTABLE}" "${configured}" "${roff}"
        COMMAND "${GZIP_EXECUTABLE}" -9nkf "${roff}"
        DEPENDS "${configured}"
        COMMENT "Manual page ${language_path}${page}"
        VERBATIM)
    list(APPEND telva_man_pages "${output}")
    install(FILES "${output}" DESTINATION "${CMAKE_INSTALL_MANDIR}/${language_path}man${section}")
endforeach()

add_custom_target(man_pages ALL DEPENDS ${telva_man_pages})
