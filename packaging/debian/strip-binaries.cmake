# CPack pre-build script: strips from the staged programs what Debian's own packages leave out
# (dh_strip's --remove-section=.comment --remove-section=.note): the compiler's identification.
file(GLOB staged_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS staged_programs)
    file(READ "${program}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND "${CPACK_TELVA_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
