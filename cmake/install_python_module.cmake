# Installs the Python module where the configured Python looks for the install prefix (asked of
# Python itself at install time), and says what to add to PYTHONPATH when it does not look there.
# Set by the install rule: PELORANTIS_PYTHON, PELORANTIS_MODULE, PELORANTIS_STUB (the type stub that
# editors read beside it), PELORANTIS_SITE_SCRIPT.
execute_process(COMMAND "${PELORANTIS_PYTHON}" "${PELORANTIS_SITE_SCRIPT}" "${CMAKE_INSTALL_PREFIX}"
                OUTPUT_VARIABLE site RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed)
  message(FATAL_ERROR "${PELORANTIS_PYTHON} could not tell where its modules go under ${CMAKE_INSTALL_PREFIX}")
endif()
string(REPLACE "\n" ";" site "${site}")
list(GET site 0 directory)
list(GET site 1 looked)
file(INSTALL "${PELORANTIS_MODULE}" "${PELORANTIS_STUB}" DESTINATION "${directory}")
if(NOT looked STREQUAL "yes")
  message(STATUS "Python does not look in ${directory} by itself; to import pelorantis, add it:")
  message(STATUS "  export PYTHONPATH=${directory}")
endif()
