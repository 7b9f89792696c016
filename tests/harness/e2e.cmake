# rv_e2e_tests([KEYRING] [ENVIRONMENT VAR=VALUE...]): every test_*.py beside the calling
# CMakeLists.txt becomes one CTest test "e2e.<folder>.<module>", run by Debian's python3 inside
# tests/harness/e2e-run (private namespaces, Xvfb, D-Bus, fake platform). Without root the
# wrapper answers 77 and CTest shows the test as skipped.
set(RV_E2E_RUN ${CMAKE_CURRENT_LIST_DIR}/e2e-run)
set(RV_E2E_PYTHON /usr/bin/python3)

function(rv_e2e_tests)
  cmake_parse_arguments(E2E "KEYRING" "" "ENVIRONMENT" ${ARGN})
  get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB modules CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.py)
  list(SORT modules)
  set(flags)
  if(E2E_KEYRING)
    list(APPEND flags --keyring)
  endif()
  foreach(path ${modules})
    get_filename_component(module ${path} NAME_WE)
    set(name e2e.${area}.${module})
    add_test(NAME ${name}
      COMMAND ${RV_E2E_RUN} ${flags} -- ${RV_E2E_PYTHON} -m unittest -v ${module}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES
      SKIP_RETURN_CODE 77
      TIMEOUT 600
      LABELS e2e
      ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;${E2E_ENVIRONMENT}")
  endforeach()
endfunction()
