# One INTERFACE target that carries the project's compile settings; every target links it.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_library(vindaro_common INTERFACE)
target_compile_features(vindaro_common INTERFACE cxx_std_20)
target_compile_options(vindaro_common INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
target_compile_definitions(vindaro_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_FOREACH
    QT_USE_QSTRINGBUILDER
    QT_DISABLE_DEPRECATED_UP_TO=0x060000)

# The test build checks every access of the standard library's containers and views, so a reader
# that runs past a list or a text stops with a message instead of reading on.
option(VINDARO_CHECKED_STDLIB "Build with the standard library's assertions" ${VINDARO_BUILD_TESTS})
if(VINDARO_CHECKED_STDLIB)
    target_compile_definitions(vindaro_common INTERFACE _GLIBCXX_ASSERTIONS)
endif()

# Rebuilds from another checkout of the same sources reuse earlier objects when ccache is there.
find_program(VINDARO_CCACHE ccache)
if(VINDARO_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${VINDARO_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${VINDARO_CCACHE})
endif()

include(Sanitize)
