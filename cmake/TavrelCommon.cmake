# One interface target that carries the language level, warnings and safety definitions
# every Tavrel target links.
add_library(tavrel_common INTERFACE)
target_compile_features(tavrel_common INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(MSVC)
    target_compile_options(tavrel_common INTERFACE /W4 /utf-8)
else()
    target_compile_options(tavrel_common INTERFACE -Wall -Wextra -Wpedantic)
endif()

target_compile_definitions(tavrel_common INTERFACE
    # The one source of the version the program shows: the project's.
    TAVREL_VERSION="${PROJECT_VERSION}"
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

if(TAVREL_SANITIZE)
    set(san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(tavrel_common INTERFACE ${san})
    target_link_options(tavrel_common INTERFACE ${san})
    # GoogleTest is built from source below, so it takes the same flags.
    add_compile_options(${san})
    add_link_options(${san})
endif()
