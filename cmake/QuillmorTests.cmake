# Tests need no optimiser and only line tables: they build several times faster.
function(qm_test_compile_options target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -O0 -g1)
  endif()
endfunction()

# One precompiled header for the app-core tests of a folder: QtTest defines the folder's
# paths, so a header is only valid within it.
function(qm_test_pch_target out)
  string(MD5 key ${CMAKE_CURRENT_SOURCE_DIR})
  set(name qm_test_pch_${key})
  if(NOT TARGET ${name})
    add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/tests/support/pch.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PRIVATE qm_test_support quillmor_app_core)
    qm_test_compile_options(${name})
    target_precompile_headers(${name} PRIVATE
      <QtTest> <QString> <QJsonObject> <QJsonArray> <QJsonDocument> <QJsonValue> <QVariant>
      <QWidget> <QApplication> <QSignalSpy> <QCoro/QCoroTask> <functional> <memory>)
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# qm_add_test(NAME name SOURCES a.cpp ... [TARGET exe] [ARGS ...] [LIBS ...] [TIMEOUT s] [LABELS ...] [ENV K=V ...] [NO_OFFSCREEN] [WRAPPER cmd ...])
# Every test gets a private HOME and XDG_RUNTIME_DIR and a fixed TZ; widget tests run offscreen.
function(qm_add_test)
  cmake_parse_arguments(T "NO_OFFSCREEN" "NAME;TIMEOUT;TARGET" "SOURCES;LIBS;LABELS;ENV;WRAPPER;ARGS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # TARGET reuses the executable of another test (run with other ARGS or another WRAPPER).
  if(NOT T_TARGET)
    set(T_TARGET ${T_NAME})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE qm_test_support ${T_LIBS})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
    qm_test_compile_options(${T_NAME})
    if(QUILLMOR_PCH AND quillmor_app_core IN_LIST T_LIBS)
      qm_test_pch_target(pch)
      target_precompile_headers(${T_NAME} REUSE_FROM ${pch})
      # The generated moc file is all but empty: loading the header would cost it seconds.
      set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_autogen/mocs_compilation.cpp
                                  TARGET_DIRECTORY ${T_NAME} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endif()
  set(home ${CMAKE_BINARY_DIR}/test-home/${T_NAME})
  add_test(NAME ${T_NAME}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/support/run-isolated.sh ${home} ${T_WRAPPER} $<TARGET_FILE:${T_TARGET}> ${T_ARGS})
  set(env "TZ=Europe/Istanbul" "QM_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "QM_BIN_DIR=${QM_BIN_DIR}" ${T_ENV})
  if(NOT T_NO_OFFSCREEN)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  # The tests allowed longest start first, so that a slow one does not finish alone at the end.
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} COST ${T_TIMEOUT} ENVIRONMENT "${env}" LABELS "${T_LABELS}")
endfunction()
