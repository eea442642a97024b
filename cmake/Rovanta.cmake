# One static library per folder under src/. Sources are globbed so that each
# folder's files can be added without touching a shared list. DEPS reach the libraries above;
# PRIVATE_DEPS are a detail of this one.
function(rovanta_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(rovanta_${name} STATIC ${_srcs} ${_hdrs})
  target_include_directories(rovanta_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(rovanta_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# One test executable per library: every *.cpp in tests/<name>/. BASE_SUPPORT: only the header
# helpers of tests/support, without the sandbox and fakes (which need the platform library).
function(rovanta_tests name)
  cmake_parse_arguments(ARG "BASE_SUPPORT" "" "DEPS" ${ARGN})
  set(_support rovanta_test_support)
  if(ARG_BASE_SUPPORT)
    set(_support rovanta_test_support_base)
  endif()
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(tests_${name} ${_srcs})
  target_link_libraries(tests_${name} PRIVATE ${ARG_DEPS} ${_support} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(tests_${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
