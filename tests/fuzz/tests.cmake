# libFuzzer targets for the parsers and decoders. They need clang and build
# only when asked for, in a build directory of their own:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DLANROUSE_FUZZ=ON
#   cmake --build build/fuzz --target lanrouse_fuzzers
# scripts/fuzz does both and runs each target for a bounded time.
option(LANROUSE_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(LANROUSE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "LANROUSE_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
    endif()
    set(LANROUSE_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined
                            -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    # The code under test carries the coverage and sanitizer instrumentation.
    target_compile_options(lanrouse_core PRIVATE ${LANROUSE_FUZZ_FLAGS})

    file(GLOB LANROUSE_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzz_*.cpp)
    add_custom_target(lanrouse_fuzzers)
    foreach(source ${LANROUSE_FUZZ_SOURCES})
        get_filename_component(name ${source} NAME_WE)
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE lanrouse_core)
        target_compile_options(${name} PRIVATE ${LANROUSE_WARNINGS} ${LANROUSE_FUZZ_FLAGS})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        add_dependencies(lanrouse_fuzzers ${name})
    endforeach()
endif()
