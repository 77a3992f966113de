# The Windows program as one folder that runs as it is: tavrel.exe beside the Qt DLLs it
# loads, Qt's windows platform plugin and widget style, and the compiler's runtime DLLs
# that those need. `cmake --install` fills it; `cpack` zips it.
#
# The DLLs are found by following the imports of the program and the plugins (with the
# cross objdump, WindowsDllClosure.cmake), so the folder holds exactly what they load.

# Where the DLLs come from: Qt's bin folder and the mingw-w64 runtime of the compiler.
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT qt_core_dll)
    get_target_property(qt_core_dll Qt6::Core LOCATION)
endif()
get_filename_component(qt_bin_dir "${qt_core_dll}" DIRECTORY)
set(TAVREL_WINDOWS_DLL_DIRS "${qt_bin_dir}")
foreach(runtime_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${runtime_dll}
        OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${runtime_path}" AND EXISTS "${runtime_path}")
        get_filename_component(runtime_path "${runtime_path}" REALPATH)
        get_filename_component(runtime_dir "${runtime_path}" DIRECTORY)
        list(APPEND TAVREL_WINDOWS_DLL_DIRS "${runtime_dir}")
    endif()
endforeach()
list(REMOVE_DUPLICATES TAVREL_WINDOWS_DLL_DIRS)

if(CMAKE_CROSSCOMPILING)
    # Programs of the build tree run under Wine with these folders on their DLL search
    # path (tests/win32/wine-run reads this file); Wine sees the host's files on Z:.
    set(wine_path)
    foreach(dir IN LISTS TAVREL_WINDOWS_DLL_DIRS)
        string(REPLACE "/" "\\" dir "Z:${dir}")
        list(APPEND wine_path "${dir}")
    endforeach()
    list(JOIN wine_path ";" wine_path)
    file(WRITE "${CMAKE_BINARY_DIR}/wine-path" "${wine_path}\n")
endif()

# The folder's layout: app/CMakeLists.txt installs tavrel.exe to bin/, so the DLLs go
# beside it, and the plugins into the subfolders Qt looks for beside the program.
set(TAVREL_WINDOWS_BINDIR bin)
set(plugins
    Qt6::QWindowsIntegrationPlugin platforms
    Qt6::QWindowsVistaStylePlugin styles)

set(plugin_files)
while(plugins)
    list(POP_FRONT plugins plugin folder)
    if(TARGET ${plugin})
        install(IMPORTED_RUNTIME_ARTIFACTS ${plugin}
            LIBRARY DESTINATION "${TAVREL_WINDOWS_BINDIR}/${folder}")
        list(APPEND plugin_files "$<TARGET_FILE:${plugin}>")
    endif()
endwhile()

# `cmake --install --strip` and cpack strip the DLLs as well: the compiler's runtime comes
# with its debugging information.
install(CODE "
    include(\"${CMAKE_CURRENT_LIST_DIR}/WindowsDllClosure.cmake\")
    tavrel_windows_dll_closure(dlls OBJDUMP \"${CMAKE_OBJDUMP}\"
        DIRECTORIES ${TAVREL_WINDOWS_DLL_DIRS}
        FILES \"$<TARGET_FILE:tavrel>\" ${plugin_files})
    set(bin \"\${CMAKE_INSTALL_PREFIX}/${TAVREL_WINDOWS_BINDIR}\")
    file(INSTALL \${dlls} DESTINATION \"\${bin}\")
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE installed \"\${bin}/*.dll\")
        foreach(dll IN LISTS installed)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${dll}\")
        endforeach()
    endif()
")

# A zip of the folder: Tavrel-<version>-win64.zip.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Tavrel)
set(CPACK_PACKAGE_VENDOR Orvantis)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME "Tavrel-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The installer, built from the installed folder by scripts/package-windows with wixl and
# msibuild (cmake/windows/). What it needs to know of this build, as shell assignments:
# the version as Windows Installer compares it (three numbers), the icon, the sources.
set(msi_version "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
if("${PROJECT_VERSION_PATCH}" STREQUAL "")
    string(APPEND msi_version ".0")
else()
    string(APPEND msi_version ".${PROJECT_VERSION_PATCH}")
endif()
file(WRITE "${CMAKE_BINARY_DIR}/windows-installer.env"
    "TAVREL_MSI_VERSION='${msi_version}'\n"
    "TAVREL_MSI_ICON='${TAVREL_WINDOWS_ICON}'\n"
    "TAVREL_MSI_SOURCES='${PROJECT_SOURCE_DIR}/cmake/windows'\n"
    "TAVREL_MSI_BINDIR='${TAVREL_WINDOWS_BINDIR}'\n")
