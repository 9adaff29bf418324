# The order of the source areas, checked by the build: a file of src/<area>/ (or of its gui
# folder) may include its own area and the areas below it, never one above. The order, lowest
# first, is the list given to telva_check_layers (CONTRIBUTING.md, "The folder decides the
# layer"). Includes of other folders (system headers, a program's own files) are not looked at.
#
# As a function: telva_check_layers(<source dir> <area>...) adds the target telva_layer_check,
# which runs this file as a script over every .h and .cpp under the areas whenever one changes,
# and fails the build with one line per wrong include.
# As a script: cmake -DSOURCE_DIR=<dir> -DLAYERS=<a,b,...> [-DSTAMP=<file>] -P LayerCheck.cmake

if(CMAKE_SCRIPT_MODE_FILE)
    string(REPLACE "," ";" LAYERS "${LAYERS}")
    set(violations "")
    foreach(area IN LISTS LAYERS)
        list(FIND LAYERS ${area} own_rank)
        file(GLOB_RECURSE files "${SOURCE_DIR}/${area}/*.h" "${SOURCE_DIR}/${area}/*.cpp")
        foreach(file IN LISTS files)
            file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
            foreach(line IN LISTS includes)
                string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" target "${line}")
                list(FIND LAYERS "${target}" target_rank)
                if(target_rank GREATER own_rank)
                    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
                    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
                    string(APPEND violations "  ${shown} includes ${header} (${area} is below ${target})\n")
                endif()
            endforeach()
        endforeach()
    endforeach()
    if(violations)
        string(REPLACE ";" " < " order "${LAYERS}")
        message(FATAL_ERROR "A lower area includes a higher one (order: ${order}):\n${violations}"
                            "Move the shared piece down, or pass what is needed in from above (see CONTRIBUTING.md).")
    endif()
    if(STAMP)
        file(TOUCH "${STAMP}")
    endif()
    return()
endif()

set(TELVA_LAYER_CHECK_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(telva_check_layers source_dir)
    set(layers ${ARGN})
    string(REPLACE ";" "," layer_argument "${layers}")
    set(sources "")
    foreach(area IN LISTS layers)
        file(GLOB_RECURSE area_sources CONFIGURE_DEPENDS "${source_dir}/${area}/*.h" "${source_dir}/${area}/*.cpp")
        list(APPEND sources ${area_sources})
    endforeach()
    set(stamp "${CMAKE_BINARY_DIR}/checks/layers.stamp")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${CMAKE_COMMAND} "-DSOURCE_DIR=${source_dir}" "-DLAYERS=${layer_argument}" "-DSTAMP=${stamp}"
                -P "${TELVA_LAYER_CHECK_SCRIPT}"
        DEPENDS ${sources} "${TELVA_LAYER_CHECK_SCRIPT}"
        COMMENT "Checking that no area includes a higher one"
        VERBATIM)
    add_custom_target(telva_layer_check ALL DEPENDS "${stamp}")
endfunction()
