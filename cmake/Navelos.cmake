# Shared build rules: every folder is one library whose sources are the folder's own files.

set(NAVELOS_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)

# navelos_library(<target> [QT] DEPS <libs...>)
# Builds every .cpp (and .ui for Qt libraries) directly inside the calling folder.
function(navelos_library target)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_QT)
    file(GLOB forms CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
    list(APPEND sources ${forms})
  endif()
  if(NOT sources MATCHES "\\.cpp")
    # A folder without sources yet still gives a library its dependants can link.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    list(APPEND sources ${stub})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${target} PRIVATE ${NAVELOS_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(ARG_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  endif()
endfunction()

# navelos_test(<name> DIR <folder> DEPS <libs...>)
# One GoogleTest binary from every .cpp of tests/<folder>. Tests whose suite or name holds
# "MariaDB" get the label "mariadb" and need the server that scripts/test starts; those whose suite
# or name holds "WindowManager" get the label "windowmanager" and start an X server (Xvfb) with a
# window manager (openbox) of their own.
function(navelos_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${NAVELOS_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} navelos_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
      NAVELOS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      NAVELOS_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  set(env "QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${name} TEST_PREFIX "${ARG_DIR}." TEST_FILTER "-*MariaDB*:*WindowManager*"
                       DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "${env}" LABELS "${ARG_DIR}")
  # One label only: the discovery script splits a list of labels into separate arguments.
  gtest_discover_tests(${name} TEST_PREFIX "${ARG_DIR}." TEST_FILTER "*MariaDB*"
                       DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "${env}" LABELS "mariadb")
  gtest_discover_tests(${name} TEST_PREFIX "${ARG_DIR}." TEST_FILTER "*WindowManager*"
                       DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "${env}" LABELS "windowmanager")
endfunction()
