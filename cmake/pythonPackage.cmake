# Whether the zoracat Python package (python/) is built: sets
# ZORACAT_WITH_PYTHON, and finds Python3 (Interpreter, Development.Module,
# NumPy) and pybind11 for python/CMakeLists.txt when it is.
#
# ZORACAT_BUILD_PYTHON:
#   AUTO  (the default of a top-level build) builds it when the interpreter
#         has what the package needs, else leaves it out with one message
#         saying what is missing; the configure never fails for it
#   ON    builds it, and the configure fails when something is missing
#   OFF   leaves it out (the default inside another project)
# The interpreter is Python3_EXECUTABLE when given, else Debian's
# /usr/bin/python3 when there is one, whatever python3 comes first on PATH
# (a pyenv, conda or virtualenv interpreter often lacks NumPy or the
# headers), else the one FindPython3 finds.

if(PROJECT_IS_TOP_LEVEL)
  set(python_default AUTO)
else()
  set(python_default OFF)
endif()
set(ZORACAT_BUILD_PYTHON ${python_default} CACHE STRING
    "Build the zoracat Python package: AUTO (when the interpreter has what it needs), ON (fail otherwise) or OFF")
set_property(CACHE ZORACAT_BUILD_PYTHON PROPERTY STRINGS AUTO ON OFF)
string(TOUPPER "${ZORACAT_BUILD_PYTHON}" python_choice)
if(NOT python_choice STREQUAL "AUTO")
  if(ZORACAT_BUILD_PYTHON)
    set(python_choice ON)
  else()
    set(python_choice OFF)
  endif()
endif()

set(ZORACAT_WITH_PYTHON OFF)
if(python_choice STREQUAL "OFF")
  return()
endif()

if(NOT Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python interpreter the zoracat package is built for")
endif()
# QUIET: what is missing is said once, below, in zoracat's own words.
find_package(Python3 QUIET COMPONENTS Interpreter Development.Module NumPy)
if(Python3_EXECUTABLE)
  set(python_interpreter "${Python3_EXECUTABLE}")
else()
  set(python_interpreter "python3")
endif()
set(python_missing "")
if(Python3_Interpreter_FOUND)
  if(NOT Python3_Development.Module_FOUND)
    list(APPEND python_missing "the Python headers (python3-dev)")
  endif()
  if(NOT Python3_NumPy_FOUND)
    list(APPEND python_missing "NumPy (python3-numpy)")
  endif()
endif()
# pybind11's CMake package goes looking for Python itself, REQUIRED, when
# Python3 was not found whole, so it is asked only after that.
if(Python3_FOUND)
  find_package(pybind11 CONFIG QUIET)
  if(NOT pybind11_FOUND)
    list(APPEND python_missing "pybind11 (pybind11-dev)")
  endif()
endif()

if(NOT Python3_Interpreter_FOUND)
  set(python_reason "${python_interpreter} does not run as a Python 3 interpreter")
elseif(python_missing STREQUAL "")
  set(ZORACAT_WITH_PYTHON ON)
  message(STATUS "zoracat: the Python package is built for ${python_interpreter} (Python ${Python3_VERSION})")
  return()
else()
  list(JOIN python_missing ", " python_missing)
  set(python_reason "${python_interpreter} lacks ${python_missing}")
endif()
if(python_choice STREQUAL "ON")
  message(FATAL_ERROR "zoracat: ZORACAT_BUILD_PYTHON is ON, but the Python package cannot be built: "
                      "${python_reason}.  Install what is missing, or name another interpreter with "
                      "-DPython3_EXECUTABLE=PATH.")
endif()
message(NOTICE "zoracat: the Python package is left out: ${python_reason}.  To build it, install what is "
               "missing (or name another interpreter with -DPython3_EXECUTABLE=PATH) and configure again with "
               "-DZORACAT_BUILD_PYTHON=ON, which fails when something is still missing; "
               "-DZORACAT_BUILD_PYTHON=OFF leaves it out without this message.")
