# The layer rule, checked by the build rather than left to luck: the libraries outside the gui
# folders hold no widgets. telva_check_widget_free(<library>) fails the configuration when the
# library links a widget library itself, and adds a program that takes in every object of the
# library (whole archive) and links no QtWidgets, so that a widget class used anywhere in it leaves
# an undefined symbol and fails the link. Call it after the library's own target_link_libraries.
function(telva_check_widget_free library)
    get_target_property(links ${library} LINK_LIBRARIES)
    foreach(widgets IN ITEMS Qt6::Widgets Qt6::Charts Qt6::PrintSupport Qt6::OpenGLWidgets telva_gui
                             telva_test_support_gui)
        if(widgets IN_LIST links)
            message(FATAL_ERROR "${library} must hold no widgets, yet it links ${widgets}: "
                                "widget code belongs in a gui folder (see CONTRIBUTING.md)")
        endif()
    endforeach()
    set(check ${library}_widget_free_check)
    add_executable(${check} "${PROJECT_SOURCE_DIR}/src/tools/widget_free/main.cpp")
    target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
    set_target_properties(${check} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/checks")
endfunction()
