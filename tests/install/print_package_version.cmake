# cmake -DPACKAGE_FIND_VERSION=V -P print_package_version.cmake FILE:
# prints the version that a CMake package version file declares, after
# checking that it accepts V (as find_package(zoracat V) asks it).
string(REPLACE "." ";" parts ${PACKAGE_FIND_VERSION})
list(GET parts 0 PACKAGE_FIND_VERSION_MAJOR)
list(GET parts 1 PACKAGE_FIND_VERSION_MINOR)
list(GET parts 2 PACKAGE_FIND_VERSION_PATCH)
include(${CMAKE_ARGV4})
if(NOT PACKAGE_VERSION_COMPATIBLE)
  message(FATAL_ERROR "the version file refuses version ${PACKAGE_FIND_VERSION}")
endif()
message(${PACKAGE_VERSION})
