# kavlan_library(NAME [DEPS ...]): a static library kavlan_NAME from every
# .cpp in the calling folder (an interface library while it has none), with the
# repository root on the include path, so headers are named "folder/file.h".
function(kavlan_library name)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    add_library(kavlan_${name} STATIC ${sources})
    target_include_directories(kavlan_${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(kavlan_${name} PUBLIC ${ARGN})
  else()
    add_library(kavlan_${name} INTERFACE)
    target_include_directories(kavlan_${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(kavlan_${name} INTERFACE ${ARGN})
  endif()
endfunction()

# kavlan_test(NAME [DEPS ...]): one GoogleTest program test_NAME from every
# .cpp in the calling folder, registered with CTest test by test and labelled
# NAME (ctest -L NAME runs one suite).
function(kavlan_test name)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    KAVLAN_TESTDATA_DIR="${KAVLAN_TESTDATA_DIR}"
    KAVLAN_BUILD_DIR="${CMAKE_BINARY_DIR}"
    KAVLAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  include(GoogleTest)
  gtest_discover_tests(test_${name} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
                       DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "${KAVLAN_TEST_ENVIRONMENT}" LABELS ${name})
endfunction()

# kavlan_bench(NAME [DEPS ...]): one Google Benchmark program bench_NAME from
# every .cpp in the calling folder.
function(kavlan_bench name)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(bench_${name} ${sources})
  target_link_libraries(bench_${name} PRIVATE ${ARGN} benchmark::benchmark_main)
endfunction()
