# Tests need no optimiser and only line tables: they build several times faster.
function(qm_test_compile_options target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -O0 -g1)
  endif()
endfunction()

# The tests of a folder share one program (tests-bin/<folder>_tests): headers and templates
# are compiled once a batch instead of once a test, and there is one link a folder. Each test
# still runs alone, in a process of its own, selected by its source's base name.
function(qm_test_program out)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(name ${folder}_tests)
  if(NOT TARGET ${name})
    add_executable(${name})
    target_link_libraries(${name} PRIVATE qm_test_main qm_test_support)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
    qm_test_compile_options(${name})
    if(QUILLMOR_UNITY)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QM_UNITY_BATCH_SIZE})
    elseif(QUILLMOR_PCH)
      target_precompile_headers(${name} PRIVATE <QtTest> <QString> <QJsonObject> <QJsonArray> <QJsonDocument> <QJsonValue>
                                <QVariant> <QWidget> <QApplication> <QSignalSpy> <QCoro/QCoroTask> <functional> <memory>)
    endif()
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# qm_add_test(NAME name SOURCES a.cpp ... | SAME_AS other-test  [ARGS ...] [LIBS ...] [INCLUDES dir ...]
#             [DEFINES D=V ...] [DEPENDS target ...] [TIMEOUT s] [LABELS ...] [ENV K=V ...]
#             [NO_OFFSCREEN] [WRAPPER cmd ...])
# The first .cpp of SOURCES holds the test class (QM_TEST_MAIN); SAME_AS runs another test's
# class again, with other ARGS, ENV or WRAPPER. Every test gets a private HOME and
# XDG_RUNTIME_DIR and a fixed TZ; widget tests run offscreen.
function(qm_add_test)
  cmake_parse_arguments(T "NO_OFFSCREEN" "NAME;TIMEOUT;SAME_AS" "SOURCES;LIBS;INCLUDES;DEFINES;DEPENDS;LABELS;ENV;WRAPPER;ARGS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # A sanitized build runs several times slower; its tests get the time in proportion.
  if(QUILLMOR_SANITIZE)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  endif()
  qm_test_program(program)
  if(T_SAME_AS)
    get_property(key GLOBAL PROPERTY QM_TEST_KEY_${T_SAME_AS})
  else()
    set(cpps ${T_SOURCES})
    list(FILTER cpps INCLUDE REGEX "\\.cpp$")
    list(GET cpps 0 main_source)
    get_filename_component(key ${main_source} NAME_WE)
    set_property(GLOBAL PROPERTY QM_TEST_KEY_${T_NAME} ${key})
    target_sources(${program} PRIVATE ${T_SOURCES})
    target_link_libraries(${program} PRIVATE ${T_LIBS})
    target_include_directories(${program} PRIVATE ${T_INCLUDES})
    target_compile_definitions(${program} PRIVATE ${T_DEFINES})
    if(T_DEPENDS)
      add_dependencies(${program} ${T_DEPENDS})
    endif()
  endif()
  if(NOT key)
    message(FATAL_ERROR "test ${T_NAME}: no test source")
  endif()
  set(home ${CMAKE_BINARY_DIR}/test-home/${T_NAME})
  add_test(NAME ${T_NAME}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/support/run-isolated.sh ${home} ${T_WRAPPER} $<TARGET_FILE:${program}> ${key} ${T_ARGS})
  set(env "TZ=Europe/Istanbul" "QM_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "QM_BIN_DIR=${QM_BIN_DIR}" ${T_ENV})
  if(NOT T_NO_OFFSCREEN)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  # A sanitized build's waits for a condition get the time in proportion too, and so does
  # QtTest's limit for one test function (300 s).
  if(QUILLMOR_SANITIZE)
    list(APPEND env "QM_TEST_TIME_FACTOR=3" "QTEST_FUNCTION_TIMEOUT=900000")
  endif()
  # The tests allowed longest start first, so that a slow one does not finish alone at the end.
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} COST ${T_TIMEOUT} ENVIRONMENT "${env}" LABELS "${T_LABELS}")
endfunction()
