# The one way every folder under tests/ adds a test:
#
#   kalvoran_test(NAME [QT] [SOURCES file...] [LIBRARIES target...]
#                 [DEFINITIONS definition...] [DEPENDS target...]
#                 [TEST_PREFIX prefix])
#   kalvoran_test(NAME COMMAND script argument...)
#
# SOURCES defaults to NAME.cpp; every test sees tests/support. A GoogleTest
# executable links gtest_main and has its cases listed when CTest starts, so
# a cross build needs no emulator to build. A Qt Test executable (QT) is one
# CTest test of its own name, run without a display. DEPENDS names programs
# the test starts, built before it. COMMAND is a test that a script runs,
# with no executable of its own.
function(kalvoran_test name)
  cmake_parse_arguments(PARSE_ARGV 1 test "QT" "TEST_PREFIX"
                        "SOURCES;LIBRARIES;DEFINITIONS;DEPENDS;COMMAND")
  if(test_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kalvoran_test(${name}): unknown arguments ${test_UNPARSED_ARGUMENTS}")
  endif()
  if(test_COMMAND)
    add_test(NAME ${name} COMMAND ${test_COMMAND})
    return()
  endif()
  if(NOT test_SOURCES)
    set(test_SOURCES ${name}.cpp)
  endif()

  add_executable(${name} ${test_SOURCES})
  target_link_libraries(${name} PRIVATE ${test_LIBRARIES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(test_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${test_DEFINITIONS})
  endif()
  if(test_DEPENDS)
    add_dependencies(${name} ${test_DEPENDS})
  endif()

  if(test_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    set(prefix)
    if(test_TEST_PREFIX)
      set(prefix TEST_PREFIX ${test_TEST_PREFIX})
    endif()
    gtest_discover_tests(${name} ${prefix} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
