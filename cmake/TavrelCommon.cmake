# One interface target that carries the language level, warnings and safety definitions
# every Tavrel target links.
add_library(tavrel_common INTERFACE)
target_compile_features(tavrel_common INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

option(TAVREL_WERROR "Treat compiler warnings as errors" OFF)

if(MSVC)
    target_compile_options(tavrel_common INTERFACE /W4 /utf-8)
    if(TAVREL_WERROR)
        target_compile_options(tavrel_common INTERFACE /WX)
    endif()
else()
    target_compile_options(tavrel_common INTERFACE -Wall -Wextra -Wpedantic
        -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
    if(TAVREL_WERROR)
        target_compile_options(tavrel_common INTERFACE -Werror)
    endif()
endif()

target_compile_definitions(tavrel_common INTERFACE
    # The one source of the version the program shows: the project's.
    TAVREL_VERSION="${PROJECT_VERSION}"
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
if(WIN32)
    # windows.h without its rarely used parts and its min/max macros; the wide API.
    target_compile_definitions(tavrel_common INTERFACE
        WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
endif()

if(TAVREL_SANITIZE)
    set(san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(tavrel_common INTERFACE ${san})
    target_link_options(tavrel_common INTERFACE ${san})
    # GoogleTest is built from source then, so it takes the same flags.
    add_compile_options(${san})
    add_link_options(${san})
endif()

if(TAVREL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TAVREL_FUZZ needs clang and its libFuzzer")
    endif()
    # Coverage feedback from the code under test; the fuzz targets link libFuzzer itself.
    target_compile_options(tavrel_common INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Gives a layer's target its public include root: a folder in the build tree that holds
# only links to the named source folders. Each target sees the roots of the targets it
# links and nothing else, so an include of a layer it may not use is a compile error
# ("No such file or directory") instead of a silent arrow back up.
#   tavrel_include_root(target folder...)   folder relative to the project's top
function(tavrel_include_root target)
    set(root "${CMAKE_BINARY_DIR}/include-roots/${target}")
    foreach(folder IN LISTS ARGN)
        set(link "${root}/${folder}")
        get_filename_component(parent "${link}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        if(NOT IS_SYMLINK "${link}")
            file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
        endif()
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE "${root}")
        return()
    endif()
    target_include_directories(${target} PUBLIC "${root}")

    # Each header of the layer compiled alone with the target's own include roots, so that
    # a header no file of its own layer includes cannot include upwards either. The other
    # system's backends are left out (win32/ on Linux; posix/ and sqlite/ on Windows).
    set(checks "")
    foreach(folder IN LISTS ARGN)
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
            "${PROJECT_SOURCE_DIR}/${folder}/*.h")
        foreach(header IN LISTS headers)
            if((WIN32 AND header MATCHES "/(posix|sqlite)/") OR
                    (NOT WIN32 AND header MATCHES "/win32/"))
                continue()
            endif()
            set(check "${CMAKE_BINARY_DIR}/header-checks/${target}/${header}.cpp")
            file(CONFIGURE OUTPUT "${check}" CONTENT "#include \"${header}\"\n" @ONLY)
            list(APPEND checks "${check}")
        endforeach()
    endforeach()
    if(checks)
        add_library(${target}_header_checks OBJECT ${checks})
        target_link_libraries(${target}_header_checks PRIVATE ${target})
        set_target_properties(${target}_header_checks PROPERTIES
            AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    endif()
endfunction()
