# VINDARO_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer for every target (programs,
# modules, tests). kor and alarm load rules.so and webengine.so with dlopen, so host and modules
# must share one sanitizer runtime: the shared one, found through an rpath, so the programs start
# without LD_LIBRARY_PATH.
option(VINDARO_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer (Clang)" OFF)
if(NOT VINDARO_SANITIZE)
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VINDARO_SANITIZE needs Clang as C and C++ compiler, not "
        "${CMAKE_C_COMPILER_ID}/${CMAKE_CXX_COMPILER_ID}. Configure a fresh build directory with "
        "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()
execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so
    OUTPUT_VARIABLE VINDARO_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${VINDARO_ASAN_RUNTIME}" OR NOT EXISTS "${VINDARO_ASAN_RUNTIME}")
    message(FATAL_ERROR "VINDARO_SANITIZE: ${CMAKE_CXX_COMPILER} has no shared AddressSanitizer "
        "runtime (libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so); install libclang-rt-dev")
endif()
get_filename_component(VINDARO_SANITIZER_RUNTIME_DIR "${VINDARO_ASAN_RUNTIME}" DIRECTORY)

# Every UBSan report ends the process like an ASan one, so it fails the test that caused it.
set(VINDARO_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
    -shared-libsan)
add_compile_options(${VINDARO_SANITIZE_FLAGS})
add_link_options(${VINDARO_SANITIZE_FLAGS} "LINKER:-rpath,${VINDARO_SANITIZER_RUNTIME_DIR}")

# The options every process of a test run gets: ctest includes this file before it reads the tests
# (GoogleTest's listing included), and the tests, the simulator, kor and alarm inherit the
# environment. Options already set in the environment come last and so win. Every report (memory
# error, leak, undefined behaviour) ends the process with exit code 86.
find_program(VINDARO_LLVM_SYMBOLIZER NAMES llvm-symbolizer llvm-symbolizer-14 REQUIRED)
set(VINDARO_SANITIZER_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/sanitizers)
set(VINDARO_ASAN_OPTIONS
    halt_on_error=1 abort_on_error=0 exitcode=86 detect_leaks=1 detect_odr_violation=1
    strict_init_order=1 check_initialization_order=1 detect_stack_use_after_return=0
    external_symbolizer_path=${VINDARO_LLVM_SYMBOLIZER})
set(VINDARO_LSAN_OPTIONS suppressions=${VINDARO_SANITIZER_SUPPRESSIONS}/lsan.supp print_suppressions=0)
set(VINDARO_UBSAN_OPTIONS halt_on_error=1 print_stacktrace=1
    suppressions=${VINDARO_SANITIZER_SUPPRESSIONS}/ubsan.supp)
set(env_script "")
foreach(tool ASAN LSAN UBSAN)
    list(JOIN VINDARO_${tool}_OPTIONS ":" joined)
    string(APPEND env_script
        "if(DEFINED ENV{${tool}_OPTIONS})\n"
        "    set(ENV{${tool}_OPTIONS} \"${joined}:\$ENV{${tool}_OPTIONS}\")\n"
        "else()\n"
        "    set(ENV{${tool}_OPTIONS} \"${joined}\")\n"
        "endif()\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/SanitizerEnvironment.cmake "${env_script}")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_BINARY_DIR}/SanitizerEnvironment.cmake)
