# Helpers that give every library, test and benchmark the same flags.

set(PROJECT_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Headers nearly every translation unit parses, precompiled once for all
# targets of a kind (see project_precompiled_headers): a unity batch parses
# them in about 1.5 s, compiling them takes 5 to 15 s, so a header file of
# each target's own would cost more than it saves.
set(PROJECT_STD_HEADERS <algorithm> <cmath> <functional> <map> <memory> <string> <vector>)
set(PROJECT_QT_HEADERS <QByteArray> <QDebug> <QFile> <QHash> <QList> <QObject> <QString> <QStringList>
  <QUrl> <QVariant>)
set(PROJECT_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
# The one switch of the unity batches below: OFF compiles every source of
# the libraries, tests and benchmarks on its own, which shows a file that
# builds only through what another file of its batch included or declared.
option(PROJECT_UNITY_BUILD "Compile libraries, tests and benchmarks in unity batches" ON)

# Test files per unity batch (see add_project_test). A batch parses gtest,
# Qt and the project's headers once for all its files. With 16 (29 batches
# where 8 gave 47) the build takes a minute less on two loaded cores, which
# stay busy to the end with the libraries and benchmarks; a change to one
# test file recompiles at most 15 others.
set(PROJECT_TEST_UNITY_BATCH 16 CACHE STRING "Test source files per unity build batch (0: all in one)")

# Libraries and benchmarks compile as unity builds: a few sources per
# translation unit, so the headers they share are parsed once per batch.
# Sources with compile options of their own (geode's exact arithmetic) stay
# outside the batches (CMake leaves them out).
set(PROJECT_UNITY_BATCH_SIZE 16)

# Test files compile with -O1: their code only calls into the libraries
# (built with -O2) and takes a quarter less time to compile than at -O2.
set(PROJECT_TEST_OPTIMIZATION -O1)

# Gives the target the precompiled HEADERS shared by every target of KIND,
# compiled once by an object library of their own (<kind>_precompiled) with
# the options of that kind: LIBS give it their include folders and flags,
# OPTIONS the compile options a precompiled header must match (GCC warns of
# a mismatch through -Winvalid-pch). The targets of a kind differ only in
# definitions and include folders that no precompiled header reads.
function(project_precompiled_headers target kind)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS;OPTIONS" ${ARGN})
  set(owner ${kind}_precompiled)
  if(NOT TARGET ${owner})
    set(source "${PROJECT_BINARY_DIR}/precompiled_headers.cpp")
    if(NOT EXISTS "${source}")
      file(WRITE "${source}" "// Compiles the precompiled headers of a kind of target.\n")
    endif()
    add_library(${owner} OBJECT "${source}")
    target_compile_options(${owner} PRIVATE ${ARG_OPTIONS})
    target_link_libraries(${owner} PRIVATE ${ARG_LIBS})
    target_precompile_headers(${owner} PRIVATE ${ARG_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# One QML disk cache for every test process: each compiles only the QML files
# changed since the last run, not the whole user interface again.
set(QML_TEST_CACHE "QML_DISK_CACHE_PATH=${PROJECT_BINARY_DIR}/qml-test-cache")

# A static library of the CAM core (namespace qvd or geode): std types only,
# never Qt. Sources are the .cpp files of the calling folder unless given.
function(add_qvd_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    UNITY_BUILD ${PROJECT_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${PROJECT_UNITY_BATCH_SIZE})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/plan")
  target_compile_options(${name} PRIVATE ${PROJECT_WARNINGS})
  project_precompiled_headers(${name} qvd_library HEADERS ${PROJECT_STD_HEADERS} OPTIONS ${PROJECT_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  foreach(lib IN LISTS ARG_LIBS ARG_PRIVATE_LIBS)
    if(lib MATCHES "^Qt5::")
      message(FATAL_ERROR "${name}: the CAM core must not link Qt (${lib})")
    endif()
  endforeach()
endfunction()

# A static library of the application layer (O classes, Qt, moc and resources).
function(add_o_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS;RESOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES} ${ARG_RESOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON
    UNITY_BUILD ${PROJECT_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${PROJECT_UNITY_BATCH_SIZE})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/plan")
  target_compile_options(${name} PRIVATE ${PROJECT_WARNINGS})
  project_precompiled_headers(${name} o_library HEADERS ${PROJECT_STD_HEADERS} ${PROJECT_QT_HEADERS}
    OPTIONS ${PROJECT_WARNINGS} LIBS Qt5::Core)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# One test executable; its GoogleTest cases are registered with ctest.
# QT: the executable gets a main that builds a QApplication (offscreen).
# GL: the cases draw with OpenGL (tests/support/gl_test_context.h); the
# executable runs as one test on a display (Xvfb when none is set), xcb.
# ENV: extra environment entries (NAME=value) for every case.
# TIMEOUT: seconds each case may take (300 unless given).
# RESOURCES: ctest resource groups each case needs (RESOURCE_GROUPS), given
# by scripts/test's resource file: the journeys through the application
# binary each take one "journeys" slot, so that no more of them run at once
# than the cores can draw for in software, while other entries run beside.
# COST: about the seconds a case takes. ctest starts the entries of highest
# cost first when it has no times of its own (a fresh build folder), so the
# long ones do not gather at the end of a run with few slots busy.
# QML that a case loads (the application binary's too) goes through the QML
# tests' disk cache.
function(add_project_test name)
  cmake_parse_arguments(ARG "QT;GL" "TIMEOUT;RESOURCES;COST" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(properties TIMEOUT ${ARG_TIMEOUT})
  if(ARG_RESOURCES)
    list(APPEND properties RESOURCE_GROUPS ${ARG_RESOURCES})
  endif()
  if(ARG_COST)
    list(APPEND properties COST ${ARG_COST})
  endif()
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  # Unity build: the test files of an executable are compiled a batch at a
  # time, each batch as one translation unit, so gtest's and the project's
  # headers are parsed once per batch, not once per file.
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON
    UNITY_BUILD ${PROJECT_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${PROJECT_TEST_UNITY_BATCH})
  # In a batch every test file is an included one, where GCC takes a fixture
  # of the file's anonymous namespace under a test class for a fault.
  set(options ${PROJECT_TEST_OPTIMIZATION} ${PROJECT_WARNINGS} -Wno-subobject-linkage)
  target_compile_options(${name} PRIVATE ${options})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  # Where a test finds its input files; __FILE__ is relative under ccache's
  # base_dir, which the shared machines use.
  target_compile_definitions(${name} PRIVATE
    PROJECT_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_QT OR ARG_GL)
    project_precompiled_headers(${name} qt_test OPTIONS ${options} LIBS Qt5::Core GTest::gmock
      HEADERS ${PROJECT_STD_HEADERS} ${PROJECT_QT_HEADERS} ${PROJECT_TEST_HEADERS})
  else()
    # An executable compiles position-independent (-fPIE) unless Qt, which
    # asks for -fPIC, comes later on its command line.
    project_precompiled_headers(${name} test LIBS GTest::gmock
      OPTIONS ${options} ${CMAKE_CXX_COMPILE_OPTIONS_PIE}
      HEADERS ${PROJECT_STD_HEADERS} ${PROJECT_TEST_HEADERS})
  endif()
  if(ARG_GL)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support_gl test_support_gl_main GTest::gmock)
    add_test(NAME ${name}
      COMMAND sh "${PROJECT_SOURCE_DIR}/tests/src/shell/with_display.sh" $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ${properties}
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;LC_ALL=C.UTF-8;${QML_TEST_CACHE};${ARG_ENV}")
    return()
  elseif(ARG_QT)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support_qt_main GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${QML_TEST_CACHE};${ARG_ENV}")
endfunction()

# QtQuickTest runs of the RUNNER executable on the tst_*.qml files of FOLDER
# (relative to the calling folder): one ctest entry per file, named
# <name>.<TestCase name>, or with EACH_FUNCTION one per test function, named
# <name>.<TestCase name>.<function>, so that ctest spreads a long file over
# the cores and each entry keeps well within its TIMEOUT (seconds). PARTS
# (<TestCase name>:<n> ...) runs a file's functions in n entries of their
# alphabetical order (the order QtQuickTest runs them in), named
# <name>.<TestCase name>.part<k>. Each entry runs in a process and on an
# Xvfb server of its own (tests/src/shell/own_display.sh), where no other
# test's window takes the keyboard focus. ENV: the entries' environment
# (NAME=value), LC_ALL=C.UTF-8 unless given, and share the QML disk cache.
# COST: see add_project_test.
function(add_qml_test name)
  cmake_parse_arguments(ARG "EACH_FUNCTION" "RUNNER;FOLDER;TIMEOUT;COST" "ENV;PARTS" ${ARGN})
  if(NOT ARG_ENV)
    set(ARG_ENV "LC_ALL=C.UTF-8")
  endif()
  list(APPEND ARG_ENV "${QML_TEST_CACHE}")
  set(properties TIMEOUT ${ARG_TIMEOUT})
  if(ARG_COST)
    list(APPEND properties COST ${ARG_COST})
  endif()
  get_filename_component(folder "${ARG_FOLDER}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB files "${folder}/tst_*.qml")
  foreach(file IN LISTS files)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    file(READ "${file}" text)
    # The test case's name is the first plain "name:" after its TestCase.
    string(REGEX MATCH "TestCase[ \t]*{.*" from_case "${text}")
    string(REGEX MATCH "\n[ \t]*name:[ \t]*\"([^\"]+)\"" found "${from_case}")
    if(NOT found)
      message(FATAL_ERROR "${file}: no TestCase name")
    endif()
    set(case "${CMAKE_MATCH_1}")
    set(command sh "${PROJECT_SOURCE_DIR}/tests/src/shell/own_display.sh" $<TARGET_FILE:${ARG_RUNNER}>
      -input "${file}")
    set(parts 1)
    foreach(part IN LISTS ARG_PARTS)
      if(part MATCHES "^${case}:([0-9]+)$")
        set(parts ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(NOT ARG_EACH_FUNCTION AND parts EQUAL 1)
      add_test(NAME ${name}.${case} COMMAND ${command})
      set_tests_properties(${name}.${case} PROPERTIES ${properties} ENVIRONMENT "${ARG_ENV}")
      continue()
    endif()
    string(REGEX MATCHALL "\n[ \t]*function[ \t]+test_[A-Za-z0-9_]*[ \t]*\\(" declared "${text}")
    set(functions "")
    foreach(function IN LISTS declared)
      string(REGEX REPLACE ".*function[ \t]+(test_[A-Za-z0-9_]*).*" "\\1" function "${function}")
      if(NOT function MATCHES "_data$")
        list(APPEND functions "${case}::${function}")
      endif()
    endforeach()
    if(NOT functions)
      message(FATAL_ERROR "${file}: no test functions")
    endif()
    if(ARG_EACH_FUNCTION)
      foreach(function IN LISTS functions)
        string(REPLACE "::" "." entry "${name}.${function}")
        add_test(NAME ${entry} COMMAND ${command} "${function}")
        set_tests_properties(${entry} PROPERTIES ${properties} ENVIRONMENT "${ARG_ENV}")
      endforeach()
      continue()
    endif()
    list(SORT functions)
    list(LENGTH functions count)
    math(EXPR size "(${count} + ${parts} - 1) / ${parts}")
    foreach(part RANGE 1 ${parts})
      math(EXPR first "(${part} - 1) * ${size}")
      list(SUBLIST functions ${first} ${size} part_functions)
      add_test(NAME ${name}.${case}.part${part} COMMAND ${command} ${part_functions})
      set_tests_properties(${name}.${case}.part${part} PROPERTIES ${properties} ENVIRONMENT "${ARG_ENV}")
    endforeach()
  endforeach()
endfunction()

# A Google Benchmark program under bench/; built, never run by ctest.
function(add_project_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    UNITY_BUILD ${PROJECT_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${PROJECT_UNITY_BATCH_SIZE})
  target_compile_options(${name} PRIVATE ${PROJECT_WARNINGS})
  # Benchmarks share the test helpers (tests/support) for their inputs.
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
endfunction()
