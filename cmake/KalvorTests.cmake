# Test registration shared by every tests/<folder>.
#
# kalvor_test(NAME <name> LABEL <folder label> SOURCES ... [LIBS ...] [POSTGRES] [GUI [PROGRAM <name>]]
#             [ALONE <test> ...])
#   builds one GoogleTest binary. Tests that run on both engines are instantiated with the
#   engine name as the last part of their name ("/SQLite", "/PostgreSQL"); with POSTGRES the
#   binary is registered twice: once without the PostgreSQL cases, and once with only those,
#   labelled "postgres" and tied to the throwaway cluster fixture.
#   ALONE names tests ("Suite.Test") that cannot run everywhere (they need root, or a folder other
#   accounts may enter) and skip with GTEST_SKIP where they cannot, or that need a process that no
#   other test has run in (a program's start): each is registered on its own,
#   as <name>.<Test>, so that CTest reports its skip as a skip instead of a pass of the whole binary,
#   and left out of the binary's other entries. GoogleTest prints "[  SKIPPED ]" only for a test that
#   skipped without failing, so the skip never hides a failure.
find_package(GTest REQUIRED)

set(KALVOR_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "KALVOR_PG_INFO=${CMAKE_BINARY_DIR}/pgcluster/info"
  "KALVOR_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp")
# Under the sanitizers every test runs several times slower.
set(KALVOR_TEST_TIMEOUT 600)
if(KALVOR_SANITIZE)
  set(KALVOR_TEST_TIMEOUT 1800)
  list(APPEND KALVOR_TEST_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp"
                              "UBSAN_OPTIONS=print_stacktrace=1")
endif()

# Builds a test binary without registering a test: kalvor_test's arguments. Sets labels in the caller.
function(kalvor_test_program)
  cmake_parse_arguments(T "POSTGRES;GUI" "NAME;LABEL;PROGRAM" "SOURCES;LIBS;ALONE" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set(labels ${T_LABEL})
  if(T_GUI)
    # The program whose windows the binary tests: message boxes without a caption of their own show its name.
    if(NOT T_PROGRAM)
      set(T_PROGRAM Kalvor)
    endif()
    set(program_source ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_program.cpp)
    file(CONFIGURE OUTPUT ${program_source} CONTENT
      "namespace kvtest {\nconst char* TestedProgramName() { return \"@T_PROGRAM@\"; }\n}\n" @ONLY)
    target_sources(${T_NAME} PRIVATE ${program_source})
    # Windows are tested on Qt's offscreen platform under a QApplication that the test main creates.
    set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON AUTOMOC_COMPILER_PREDEFINES OFF)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} kalvor_guitest kalvor_testfixtures GTest::gtest)
    list(APPEND labels gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} kalvor_testfixtures GTest::gtest GTest::gtest_main)
  endif()
  # Tests of the program's code (all but those of the plain C++ libraries) share one precompiled header of
  # the Qt and GoogleTest headers.
  if(T_GUI OR kalvor_testladder IN_LIST T_LIBS)
    kalvor_qt_pch(${T_NAME} KALVOR_TEST_PCH ${CMAKE_SOURCE_DIR}/cmake/TestPch.h)
  endif()
  set(labels ${labels} PARENT_SCOPE)
endfunction()

function(kalvor_test)
  cmake_parse_arguments(T "POSTGRES;GUI" "NAME;LABEL;PROGRAM" "SOURCES;LIBS;ALONE" ${ARGN})
  kalvor_test_program(${ARGN})
  set(alone "")
  foreach(case ${T_ALONE})
    string(APPEND alone ":${case}")
    string(REGEX REPLACE "^[^.]*\\." "" short ${case})
    set(test ${T_NAME}.${short})
    add_test(NAME ${test} COMMAND ${T_NAME} --gtest_filter=${case})
    set(case_labels ${labels})
    if(case MATCHES "PostgreSQL")
      list(APPEND case_labels postgres)
      set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED pgcluster)
    endif()
    # A name that matches no test (renamed) runs nothing: that fails instead of passing.
    set_tests_properties(${test} PROPERTIES LABELS "${case_labels}" ENVIRONMENT "${KALVOR_TEST_ENV}"
                         TIMEOUT ${KALVOR_TEST_TIMEOUT} SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
                         FAIL_REGULAR_EXPRESSION "Running 0 tests from")
  endforeach()
  if(T_POSTGRES)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_filter=-*PostgreSQL*${alone})
    if(alone)
      string(SUBSTRING "${alone}" 1 -1 alone_list)
      add_test(NAME ${T_NAME}_postgres COMMAND ${T_NAME} --gtest_filter=*PostgreSQL*-${alone_list})
    else()
      add_test(NAME ${T_NAME}_postgres COMMAND ${T_NAME} --gtest_filter=*PostgreSQL*)
    endif()
    set_tests_properties(${T_NAME}_postgres PROPERTIES
      LABELS "${labels};postgres" FIXTURES_REQUIRED pgcluster
      ENVIRONMENT "${KALVOR_TEST_ENV}" TIMEOUT ${KALVOR_TEST_TIMEOUT})
  elseif(alone)
    string(SUBSTRING "${alone}" 1 -1 alone_list)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_filter=-${alone_list})
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}" ENVIRONMENT "${KALVOR_TEST_ENV}" TIMEOUT ${KALVOR_TEST_TIMEOUT})
endfunction()

# kalvor_screen_test(NAME <test binary> LABEL <folder label> FILTER <gtest pattern> [POSTGRES] [SCREENS <w>x<h> ...])
#   runs the binary's window tests that match the pattern once more on a screen of each size (1280x800
#   unless SCREENS says otherwise): Qt's offscreen platform reads its screen from a file, and
#   KALVOR_TEST_SCREEN names the size for the tests to check that they got it. With POSTGRES the cases on
#   PostgreSQL run as a second test, labelled "postgres" and tied to the throwaway cluster.
function(kalvor_screen_test)
  cmake_parse_arguments(S "POSTGRES" "NAME;LABEL;FILTER" "SCREENS" ${ARGN})
  if(NOT S_SCREENS)
    set(S_SCREENS 1280x800)
  endif()
  set(env ${KALVOR_TEST_ENV})
  list(FILTER env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  foreach(screen ${S_SCREENS})
    string(REPLACE "x" ";" size ${screen})
    list(GET size 0 width)
    list(GET size 1 height)
    set(config ${CMAKE_BINARY_DIR}/screens/screen-${screen}.json)
    file(WRITE ${config} "{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": ${width}, "
                         "\"height\": ${height}, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n")
    set(screen_env ${env} "QT_QPA_PLATFORM=offscreen:configfile=${config}" "KALVOR_TEST_SCREEN=${screen}")
    set(test ${S_NAME}_screen_${screen})
    if(S_POSTGRES)
      add_test(NAME ${test} COMMAND ${S_NAME} --gtest_filter=${S_FILTER}:-*PostgreSQL*)
      add_test(NAME ${test}_postgres COMMAND ${S_NAME} --gtest_filter=${S_FILTER}*PostgreSQL*)
      set_tests_properties(${test}_postgres PROPERTIES
        LABELS "${S_LABEL};gui;postgres" FIXTURES_REQUIRED pgcluster ENVIRONMENT "${screen_env}"
        TIMEOUT ${KALVOR_TEST_TIMEOUT})
    else()
      add_test(NAME ${test} COMMAND ${S_NAME} --gtest_filter=${S_FILTER})
    endif()
    set_tests_properties(${test} PROPERTIES LABELS "${S_LABEL};gui" ENVIRONMENT "${screen_env}"
                         TIMEOUT ${KALVOR_TEST_TIMEOUT})
  endforeach()
endfunction()

# The end-to-end chain: an installation by Setup's wizard into a world of its own below the build tree, the
# programs used against it, and its removal. Its steps are test processes of several binaries, one after the
# other (CTest fixtures), all in the same world: the system folders below KALVOR_SETUP_ROOT, the machine
# store, the ODBC files (the driver manager keeps the first ini path a process read, so every step reads
# the world's from its start), the home folder with its desktop and data folders, the temp folder, and
# stand-ins for the tools that would change the machine (package manager, file server) first on PATH.
set(KALVOR_E2E_WORLD ${CMAKE_BINARY_DIR}/testtmp/e2e)
set(KALVOR_E2E_ENV
  "QT_QPA_PLATFORM=offscreen"
  "KALVOR_TEST_TMP=${KALVOR_E2E_WORLD}/testtmp"
  "KALVOR_E2E_WORLD=${KALVOR_E2E_WORLD}"
  "KALVOR_SETUP_ROOT=${KALVOR_E2E_WORLD}/root"
  "KALVOR_REGISTRY=${KALVOR_E2E_WORLD}/etc/kalvor/registry"
  "ODBCSYSINI=${KALVOR_E2E_WORLD}/odbc"
  "ODBCINI=${KALVOR_E2E_WORLD}/home/.odbc.ini"
  "HOME=${KALVOR_E2E_WORLD}/home"
  "XDG_CONFIG_HOME=${KALVOR_E2E_WORLD}/home/.config"
  "XDG_DATA_HOME=${KALVOR_E2E_WORLD}/home/.local/share"
  "XDG_CACHE_HOME=${KALVOR_E2E_WORLD}/home/.cache"
  "XDG_RUNTIME_DIR=${KALVOR_E2E_WORLD}/runtime"
  "TMPDIR=${KALVOR_E2E_WORLD}/tmp"
  "PATH=${KALVOR_E2E_WORLD}/tools:$ENV{PATH}")

# kalvor_e2e_step(NAME <test> COMMAND ... [SETUP <fixtures>] [REQUIRES <fixtures>])
#   one step of the chain: it runs after the steps that set up what it requires.
function(kalvor_e2e_step)
  cmake_parse_arguments(S "" "NAME" "COMMAND;SETUP;REQUIRES" ${ARGN})
  add_test(NAME ${S_NAME} COMMAND ${S_COMMAND})
  set_tests_properties(${S_NAME} PROPERTIES LABELS "setup;gui;e2e" ENVIRONMENT "${KALVOR_E2E_ENV}"
                       TIMEOUT ${KALVOR_TEST_TIMEOUT} RESOURCE_LOCK kalvor_e2e_world
                       # A step that finds no world skips; CTest says so instead of counting it as passed.
                       SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  if(S_SETUP)
    set_tests_properties(${S_NAME} PROPERTIES FIXTURES_SETUP "${S_SETUP}")
  endif()
  if(S_REQUIRES)
    set_tests_properties(${S_NAME} PROPERTIES FIXTURES_REQUIRED "${S_REQUIRES}")
  endif()
endfunction()
