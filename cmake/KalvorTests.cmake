# Test registration shared by every tests/<folder>.
#
# kalvor_test(NAME <name> LABEL <folder label> SOURCES ... [LIBS ...] [POSTGRES] [GUI [PROGRAM <name>]])
#   builds one GoogleTest binary. Tests that run on both engines are instantiated with the
#   engine name as the last part of their name ("/SQLite", "/PostgreSQL"); with POSTGRES the
#   binary is registered twice: once without the PostgreSQL cases, and once with only those,
#   labelled "postgres" and tied to the throwaway cluster fixture.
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

function(kalvor_test)
  cmake_parse_arguments(T "POSTGRES;GUI" "NAME;LABEL;PROGRAM" "SOURCES;LIBS" ${ARGN})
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
  if(T_POSTGRES)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_filter=-*PostgreSQL*)
    add_test(NAME ${T_NAME}_postgres COMMAND ${T_NAME} --gtest_filter=*PostgreSQL*)
    set_tests_properties(${T_NAME}_postgres PROPERTIES
      LABELS "${labels};postgres" FIXTURES_REQUIRED pgcluster
      ENVIRONMENT "${KALVOR_TEST_ENV}" TIMEOUT ${KALVOR_TEST_TIMEOUT})
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}" ENVIRONMENT "${KALVOR_TEST_ENV}" TIMEOUT ${KALVOR_TEST_TIMEOUT})
endfunction()
