# libFuzzer targets for the parsers and decoders.
#
# In every build each target's checks run over its committed corpus
# (tests/fuzz/corpus/<target>: the seeds and every input that once broke it)
# as the test fuzz_replay_<target>.
#
# The fuzzers themselves need clang and build only when asked for: in a build
# directory of their own, where only they can be built,
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DLANROUSE_FUZZ=ON
#   cmake --build build/fuzz --target lanrouse_fuzzers
# (scripts/fuzz does both and runs each target for a bounded time), or in a
# clang build with LANROUSE_SANITIZE=ON, where the whole tree links against
# the instrumented libraries (scripts/test's sanitizer stage).
option(LANROUSE_FUZZ "Build the libFuzzer targets (clang only)" OFF)
file(GLOB LANROUSE_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzz_*.cpp)

foreach(source ${LANROUSE_FUZZ_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    string(REGEX REPLACE "^fuzz_" "" short ${name})
    add_executable(fuzz_replay_${short} ${source} ${CMAKE_CURRENT_LIST_DIR}/FuzzReplay.cpp)
    target_link_libraries(fuzz_replay_${short} PRIVATE lanrouse_platform lanrouse_cli)
    target_compile_options(fuzz_replay_${short} PRIVATE ${LANROUSE_WARNINGS})
    add_test(NAME fuzz_replay_${short}
             COMMAND fuzz_replay_${short} ${CMAKE_CURRENT_LIST_DIR}/corpus/${name})
endforeach()

if(LANROUSE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "LANROUSE_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
    endif()
    # In a sanitizer build the sanitizers are on already, with its choices.
    if(LANROUSE_SANITIZE)
        set(LANROUSE_FUZZ_FLAGS -fsanitize=fuzzer-no-link)
    else()
        set(LANROUSE_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined
                                -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    endif()
    # The code under test carries the coverage and sanitizer instrumentation.
    target_compile_options(lanrouse_core PRIVATE ${LANROUSE_FUZZ_FLAGS})
    target_compile_options(lanrouse_platform PRIVATE ${LANROUSE_FUZZ_FLAGS})
    target_compile_options(lanrouse_cli PRIVATE ${LANROUSE_FUZZ_FLAGS})

    add_custom_target(lanrouse_fuzzers)
    foreach(source ${LANROUSE_FUZZ_SOURCES})
        get_filename_component(name ${source} NAME_WE)
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE lanrouse_platform lanrouse_cli)
        target_compile_options(${name} PRIVATE ${LANROUSE_WARNINGS} ${LANROUSE_FUZZ_FLAGS})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        add_dependencies(lanrouse_fuzzers ${name})
    endforeach()
endif()
