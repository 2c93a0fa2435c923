# Helpers shared by every component folder.
#
# tw_library([DEPS targets...] [SOURCES extra...] [EXCLUDE files...])
#   Builds the folder's *.cc files (not those of subfolders) into a static
#   library named after the folder's path below src/: src/v1/trc -> tw_v1_trc.
#   A folder with headers only becomes an INTERFACE library.
#
# tw_test([DEPS targets...])
#   Builds the folder's *_test.cc files into one GoogleTest executable named
#   after the folder's path below tests/: tests/v1/trc -> test_v1_trc, and
#   registers its cases with CTest.

function(tw_path_name prefix out)
  file(RELATIVE_PATH rel ${prefix} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" rel "${rel}")
  string(REPLACE "-" "_" rel "${rel}")
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

# tw_unity(target)
#   Compiles a target's sources in batches (TW_UNITY_BATCH files to one
#   translation unit) when TW_UNITY_BUILD is on: most of a file's compile time
#   goes to the headers it includes, and a batch reads them once.
function(tw_unity target)
  if(TW_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TW_UNITY_BATCH})
  endif()
endfunction()

function(tw_library)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES;EXCLUDE" ${ARGN})
  tw_path_name(${PROJECT_SOURCE_DIR}/src rel)
  set(name tw_${rel})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  foreach(x ${A_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  list(APPEND srcs ${A_SOURCES})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    tw_unity(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${A_DEPS} Threads::Threads)
  endif()
  set(TW_LIBRARY ${name} PARENT_SCOPE)
endfunction()

function(tw_test)
  cmake_parse_arguments(A "" "TIMEOUT" "DEPS" ${ARGN})
  tw_path_name(${PROJECT_SOURCE_DIR}/tests rel)
  set(name test_${rel})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  if(NOT srcs)
    # A test folder still being filled: nothing to build yet.
    message(STATUS "${name}: no *_test.cc files yet")
    return()
  endif()
  add_executable(${name} ${srcs})
  tw_unity(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Test code is compiled for a quick build rather than for speed: at -O1 a
  # test file compiles in half the time of -O2, and the code under test keeps
  # its release optimisation in the libraries.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  target_link_libraries(${name} PRIVATE ${A_DEPS} tw_test_support GTest::gmock GTest::gtest_main)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT ${A_TIMEOUT}
               ENVIRONMENT "TW_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  set(TW_TEST ${name} PARENT_SCOPE)
endfunction()

# tw_telemetry_vocabulary(VERSION out_var)
#   Generates a version's event, metric and key tables from
#   schema/<VERSION>/events.toml, metrics.toml and keys.toml into
#   generated/<VERSION>/trc/ and sets out_var to the generated files.
function(tw_telemetry_vocabulary version out)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(data ${PROJECT_SOURCE_DIR}/schema/${version}/events.toml
      ${PROJECT_SOURCE_DIR}/schema/${version}/metrics.toml ${PROJECT_SOURCE_DIR}/schema/${version}/keys.toml)
  set(gen ${PROJECT_BINARY_DIR}/generated/${version}/trc)
  set(files ${gen}/event_ids.h ${gen}/key_ids.h ${gen}/event_table.cc ${gen}/metric_table.cc ${gen}/key_table.cc)
  add_custom_command(
    OUTPUT ${files}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/schema_gen.py --telemetry
            --version ${version} --schema-dir ${PROJECT_SOURCE_DIR}/schema/${version} --out ${gen}
    DEPENDS ${data} ${PROJECT_SOURCE_DIR}/tools/schema_gen.py ${PROJECT_SOURCE_DIR}/tools/trc_gen.py
    COMMENT "Generating the ${version} telemetry vocabulary"
    VERBATIM)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
