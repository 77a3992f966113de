# The Windows resources of the programs: a version resource, the program icon and a
# manifest, compiled with windres into each executable (resources/windows/).
#   tavrel_windows_resources(<target> NAME <file name without .exe> DESCRIPTION <text>)

find_program(TAVREL_RSVG_CONVERT rsvg-convert NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(TAVREL_ICOTOOL icotool NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# The version as Windows numbers it: four parts.
set(version_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
foreach(part PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
        list(APPEND version_parts 0)
    else()
        list(APPEND version_parts ${PROJECT_VERSION_${part}})
    endif()
endforeach()
list(JOIN version_parts "," TAVREL_RC_VERSION_COMMAS)
list(JOIN version_parts "." TAVREL_RC_VERSION_DOTS)

# The icon, from the program's own SVG: the sizes Windows shows in lists, on the desktop
# and in the Start menu; the 256-pixel picture stored as PNG, as Windows expects it.
set(windows_resource_dir "${CMAKE_BINARY_DIR}/windows-resources")
set(TAVREL_WINDOWS_ICON "${windows_resource_dir}/tavrel.ico")
set(icon_pngs)
set(icotool_args)
foreach(size 16 24 32 48 64 256)
    set(png "${windows_resource_dir}/tavrel-${size}.png")
    add_custom_command(OUTPUT "${png}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${windows_resource_dir}"
        COMMAND "${TAVREL_RSVG_CONVERT}" --width ${size} --height ${size} --output "${png}"
            "${PROJECT_SOURCE_DIR}/resources/tavrel.svg"
        DEPENDS "${PROJECT_SOURCE_DIR}/resources/tavrel.svg"
        VERBATIM)
    list(APPEND icon_pngs "${png}")
    if(size EQUAL 256)
        list(APPEND icotool_args "--raw=${png}")
    else()
        list(APPEND icotool_args "${png}")
    endif()
endforeach()
add_custom_command(OUTPUT "${TAVREL_WINDOWS_ICON}"
    COMMAND "${TAVREL_ICOTOOL}" --create --output "${TAVREL_WINDOWS_ICON}" ${icotool_args}
    DEPENDS ${icon_pngs}
    COMMENT "Making the Windows icon"
    VERBATIM)
add_custom_target(tavrel_windows_icon DEPENDS "${TAVREL_WINDOWS_ICON}")

function(tavrel_windows_resources target)
    cmake_parse_arguments(arg "" "NAME;DESCRIPTION" "" ${ARGN})
    set(TAVREL_RC_NAME "${arg_NAME}")
    set(TAVREL_RC_DESCRIPTION "${arg_DESCRIPTION}")
    set(TAVREL_RC_ICON "${TAVREL_WINDOWS_ICON}")
    set(TAVREL_RC_MANIFEST "${windows_resource_dir}/${arg_NAME}.manifest")
    configure_file("${PROJECT_SOURCE_DIR}/resources/windows/tavrel.manifest.in"
        "${TAVREL_RC_MANIFEST}" @ONLY)
    set(rc "${windows_resource_dir}/${arg_NAME}.rc")
    configure_file("${PROJECT_SOURCE_DIR}/resources/windows/version.rc.in" "${rc}" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
    set_source_files_properties("${rc}" TARGET_DIRECTORY ${target} PROPERTIES
        OBJECT_DEPENDS "${TAVREL_WINDOWS_ICON};${TAVREL_RC_MANIFEST}")
    add_dependencies(${target} tavrel_windows_icon)
endfunction()
