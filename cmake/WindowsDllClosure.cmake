# Install-time helper of WindowsDeploy.cmake: the DLLs that Windows programs and plugins
# load, followed through the imports of each DLL in turn. Only DLLs found in the given
# folders are listed (Qt's and the compiler's); the others are the system's own.
#
# file(GET_RUNTIME_DEPENDENCIES) is not used: cross-compiling on Linux it lowercases the
# DLL names and then cannot find Qt6Core.dll on a case-sensitive file system.
#
#   tavrel_windows_dll_closure(<out-var> OBJDUMP <objdump> DIRECTORIES <dir>...
#                              FILES <exe-or-dll>...)
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
function(tavrel_windows_dll_closure out)
    cmake_parse_arguments(arg "" "OBJDUMP" "DIRECTORIES;FILES" ${ARGN})
    # Every DLL the folders hold, by lower-case name: Windows matches names without case.
    set(known)
    foreach(dir IN LISTS arg_DIRECTORIES)
        file(GLOB dlls LIST_DIRECTORIES false "${dir}/*.dll" "${dir}/*.DLL")
        foreach(dll IN LISTS dlls)
            get_filename_component(name "${dll}" NAME)
            string(TOLOWER "${name}" name)
            if(NOT DEFINED found_${name})
                set(found_${name} "${dll}")
                list(APPEND known "${name}")
            endif()
        endforeach()
    endforeach()

    set(result)
    set(pending ${arg_FILES})
    set(seen)
    while(pending)
        list(POP_FRONT pending file)
        execute_process(COMMAND "${arg_OBJDUMP}" -p "${file}"
            OUTPUT_VARIABLE dump RESULT_VARIABLE status ERROR_VARIABLE error)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "Cannot read the imports of ${file}: ${error}")
        endif()
        string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
        foreach(import IN LISTS imports)
            string(REGEX REPLACE "^DLL Name: " "" name "${import}")
            string(STRIP "${name}" name)
            string(TOLOWER "${name}" name)
            if(name IN_LIST seen)
                continue()
            endif()
            list(APPEND seen "${name}")
            if(DEFINED found_${name})
                list(APPEND result "${found_${name}}")
                list(APPEND pending "${found_${name}}")
            endif()
        endforeach()
    endwhile()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()
cmake_policy(POP)
