# Installs the Python package pelorantis/ where Python looks for the install prefix (asked of Python
# itself at install time: of the prefix's own interpreter when the prefix is a virtual environment),
# and ends the install's output with what to add to PYTHONPATH when it does not look there.
# Set by the install rule: PELORANTIS_PYTHON (the configured interpreter), PELORANTIS_PACKAGE (the
# package as the build tree lays it out: the compiled module, __init__.py, __init__.pyi, py.typed),
# PELORANTIS_SITE_SCRIPT.
execute_process(COMMAND "${PELORANTIS_PYTHON}" "${PELORANTIS_SITE_SCRIPT}" "${CMAKE_INSTALL_PREFIX}"
                OUTPUT_VARIABLE site RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed)
  message(FATAL_ERROR "${PELORANTIS_PYTHON} could not tell where its modules go under ${CMAKE_INSTALL_PREFIX}")
endif()
string(REPLACE "\n" ";" site "${site}")
list(GET site 0 directory)
list(GET site 1 looked)
# Before it was a package the module and its stub lay in the directory itself, where they would
# still be found by a type checker and stand beside the package.
file(GLOB earlier "$ENV{DESTDIR}${directory}/pelorantis.*.so" "$ENV{DESTDIR}${directory}/pelorantis.pyi")
foreach(file ${earlier})
  message(STATUS "Removing the module of an earlier install: ${file}")
  file(REMOVE "${file}")
endforeach()
file(INSTALL "${PELORANTIS_PACKAGE}" DESTINATION "${directory}" PATTERN "__pycache__" EXCLUDE)
list(LENGTH site lines)
if(lines GREATER 2)
  list(GET site 2 notice)
  message(STATUS "${notice}")
endif()
if(NOT looked STREQUAL "yes")
  message(STATUS "Python does not look in ${directory} by itself; to import pelorantis, add it:")
  message(STATUS "  export PYTHONPATH=${directory}\${PYTHONPATH:+:\$PYTHONPATH}")
endif()
