# y_add_library(name): the static library of the calling folder, built from every source
# beside its CMakeLists.txt and in its group subfolders. Includes name the folder and group
# ("core/YString.h", "io/xml/YXMLItem.h"). A subfolder with a CMakeLists.txt of its own
# (an executable beside the library) is left to it.
function(y_add_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE own_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list IN LISTS own_lists)
    get_filename_component(dir "${list}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${dir}/")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE y_options)
endfunction()

# y_add_test(name lib...): one GoogleTest executable from every source in the calling
# folder, linked to the given libraries and registered with CTest.
function(y_add_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest_main)
  y_test_options(${name})
  # Every test includes the test framework: its headers are compiled once for all executables
  # (y_test_framework_headers) instead of once per file, or once per executable.
  target_precompile_headers(${name} REUSE_FROM y_test_framework_headers)
  y_register_test(${name} "Y_WINDOW_BACKEND=headless")
endfunction()

# y_test_options(target): what every test executable is compiled with; the precompiled
# framework headers are only used where these are the same.
function(y_test_options name)
  target_link_libraries(${name} PRIVATE y_options GTest::gtest GTest::gmock)
  # Test code itself needs no optimisation: without any it compiles in about a third of the
  # time -O2 -g takes, and runs little longer, the libraries under test keeping their flags.
  target_compile_options(${name} PRIVATE "$<$<CONFIG:RelWithDebInfo,Debug>:-O0>")
  # With the framework precompiled, g++ 12 takes string concatenations inlined into test
  # bodies for out-of-bounds copies (a known false positive); the libraries keep the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endfunction()

# y_add_test_framework_headers(): the target whose precompiled test framework headers every
# test executable reuses, made once before the first test.
function(y_add_test_framework_headers)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/y_test_framework_headers.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled headers' own translation unit.\n")
  add_library(y_test_framework_headers OBJECT ${source})
  y_test_options(y_test_framework_headers)
  target_precompile_headers(y_test_framework_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# y_register_test(name [variable=value...]): registers a GoogleTest executable with CTest, run
# with the given environment: one CTest test per test case, or, when Y_TEST_SHARDS is above 0,
# that many shards of the whole executable. Shards start a few dozen processes instead of
# thousands, which counts where a process is slow to start (under the sanitizers a fifth of a
# second each). Each process gets Y_TEST_TIMEOUT seconds, and is told so in the variable of that
# name (tests/support/YTestDeadline.h). An executable whose cases are long (whole-program runs)
# sets Y_TEST_SHARD_FACTOR in its folder before it is added: it gets that many times the shards,
# and they start first, so that no long shard is left running alone at the end while the other
# processors wait.
function(y_register_test name)
  set(timeout "Y_TEST_TIMEOUT=${Y_TEST_TIMEOUT}")
  if(Y_TEST_SHARDS GREATER 0)
    set(shards ${Y_TEST_SHARDS})
    set(cost 0)
    if(Y_TEST_SHARD_FACTOR GREATER 1)
      math(EXPR shards "${Y_TEST_SHARDS} * ${Y_TEST_SHARD_FACTOR}")
      set(cost 1000)
    endif()
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${name}.shard${index} COMMAND ${name})
      set_tests_properties(${name}.shard${index} PROPERTIES TIMEOUT ${Y_TEST_TIMEOUT} COST ${cost}
        ENVIRONMENT
        "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};${timeout};${ARGN}")
    endforeach()
  else()
    # The discovered tests' properties are written out one argument each: a list would lose its
    # separators, so the time-out's variable is added as a modification of its own.
    set(properties TIMEOUT ${Y_TEST_TIMEOUT} ENVIRONMENT_MODIFICATION
      "Y_TEST_TIMEOUT=set:${Y_TEST_TIMEOUT}")
    if(ARGN)
      list(APPEND properties ENVIRONMENT "${ARGN}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  endif()
endfunction()
