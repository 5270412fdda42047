# y_add_library(name): the static library of the calling folder, built from every
# source beside its CMakeLists.txt. Includes name the folder ("core/YString.h").
function(y_add_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE y_options)
endfunction()

# y_add_test(name lib...): one GoogleTest executable from every source in the calling
# folder, linked to the given libraries and registered with CTest.
function(y_add_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} y_options GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "Y_WINDOW_BACKEND=headless")
endfunction()
