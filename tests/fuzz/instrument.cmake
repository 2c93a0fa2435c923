# The fuzzing build: read right after project() through
#   cmake -DCMAKE_PROJECT_INCLUDE=<checkout>/tests/fuzz/instrument.cmake -DTW_SANITIZE=ON ...
# (tools/fuzz.sh configures its build folder so). Everything in that build is
# compiled with GCC's coverage hooks, and every executable links the hook
# that records edge coverage for AFL++ (afl_coverage.c). tests/fuzz then adds
# a fuzzer executable fuzz_<target>_afl beside each replay executable.
set(TW_FUZZ_AFL ON)
find_file(TW_AFL_COMPILER_RT afl-compiler-rt.o PATHS /usr/lib/afl /usr/local/lib/afl NO_DEFAULT_PATH)
find_file(TW_AFL_DRIVER libAFLDriver.a PATHS /usr/lib/afl /usr/local/lib/afl NO_DEFAULT_PATH)
if(NOT TW_AFL_COMPILER_RT OR NOT TW_AFL_DRIVER)
  message(FATAL_ERROR "the fuzzing build needs AFL++ (Debian package afl++, installed by ./setup.sh)")
endif()

# The hook is compiled here, at configure time, so it can be named on every
# link line before any target exists.
set(tw_coverage_object ${CMAKE_BINARY_DIR}/afl_coverage.o)
execute_process(
  COMMAND ${CMAKE_C_COMPILER} -O2 -fPIC -c ${CMAKE_CURRENT_LIST_DIR}/afl_coverage.c -o ${tw_coverage_object}
  RESULT_VARIABLE tw_coverage_result)
if(NOT tw_coverage_result EQUAL 0)
  message(FATAL_ERROR "cannot compile ${CMAKE_CURRENT_LIST_DIR}/afl_coverage.c")
endif()
add_compile_options(-fsanitize-coverage=trace-pc,trace-cmp)

# The sanitized tree is compiled at -O0 rather than -O2: under the
# sanitizers' and the coverage hooks' instrumentation -O0 compiles in about
# 55% of the time of -O1 (and -O1 in 75% of -O2), and this tree is compiled
# afresh in a cold CI run. The inputs run slower, which a short fuzzing run
# can afford.
foreach(tw_lang C CXX)
  string(REPLACE "-O2" "-O0" CMAKE_${tw_lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${tw_lang}_FLAGS_RELWITHDEBINFO}")
endforeach()
add_link_options(${tw_coverage_object})
