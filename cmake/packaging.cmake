# Debian packages, made from the build tree with `cpack -G DEB` (or
# scripts/package DIR, which configures a build for the /usr prefix first).
# Each install COMPONENT of the CMakeLists becomes one package:
#   libraries    -> libzoracat0       libzoracat.so.0 and libtamrix.so.0
#   development  -> libzoracat-dev    headers, zoracat.pc, the CMake package, the .so links
#   tools        -> zoracat-tools     the zoracat tool, its man page, the sample data root
#   python       -> python3-zoracat   the zoracat Python package (when it is built)
# Files installed without a COMPONENT go into no package.
#
# Adding a package for another component: copy the lines of the python
# component below (its name, section, dependencies and description), and add
# a line for it in tests/package/check_packages.sh.

set(CPACK_PACKAGE_NAME zoracat)
set(CPACK_PACKAGE_VENDOR "zoracat developers")
set(CPACK_PACKAGE_CONTACT "zoracat developers <zoracat@example.org>")
# Each package's Description: this summary, then its component's description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL libraries development tools)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Depends on Debian's libraries (libpugixml1v5, libstdc++6, libc6, ...)
# come from dpkg-shlibdeps, the ones between our own packages from the
# component dependencies below, each on the same version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# dpkg-shlibdeps runs in each package's staging directory; the tool's own
# libraries are in the libraries package's, beside it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../libraries${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})

set(CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME libzoracat${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBRARIES_DESCRIPTION
    "libzoracat tells satellite remote-sensing processing programs which data
products they can produce and which sensors they process.  This package holds
the shared libraries libzoracat and libtamrix.")
# A shlibs file in the package of the libraries, so that packages of host
# programs get their Depends on libzoracat0 from dpkg-shlibdeps.  Installed
# under /usr/lib, the package also runs ldconfig.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzoracat-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS libraries)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "The headers zoracat.h (with its parts zoracat_root.h, zoracat_process.h and
zoracat.hpp), zoracat_version.h and tamrix.h, the pkg-config file zoracat.pc
and the CMake package (zoracat::zoracat) for building host programs against
libzoracat, and the zoracat-data(5) manual page of the data files and the
messages.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME zoracat-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION science)
set(CPACK_COMPONENT_TOOLS_DEPENDS libraries)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "The zoracat command-line tool lists and looks up the products, sensors, bands
and keyword suites of a zoracat data root, and checks a data root.  Comes with
a sample data root and the zoracat(1) manual page.")

if(ZORACAT_WITH_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zoracat)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_COMPONENT_PYTHON_DEPENDS libraries)
  # What dpkg-shlibdeps cannot see (python/CMakeLists.txt): the interpreter
  # the extension is built for, and NumPy.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${ZORACAT_PYTHON_PACKAGE_DEPENDS}")
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION
      "The zoracat Python package: the product catalogue, sensor registry, band
characteristics (as NumPy arrays) and keyword suites of a zoracat data root,
with errors as exceptions and any number of threads on one root.")
endif()

# What Debian policy asks of every package: its copyright file and its
# Debian changelog (gzipped with -9n: no time stamp) in
# /usr/share/doc/PACKAGE.  cmake/debian/changelog has an entry for each
# packaged version (the package test checks that the newest is this one).
set(debian_files ${CMAKE_CURRENT_LIST_DIR}/debian)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
                   COMMAND gzip -9 -n -c ${debian_files}/changelog > changelog.Debian.gz
                   DEPENDS ${debian_files}/changelog WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} VERBATIM)
add_custom_target(zoracat_debian_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
# Lintian's overrides for each package, each with its reason: those of every
# package (cmake/debian/lintian-overrides), then the component's own
# (cmake/debian/COMPONENT.lintian-overrides, where there is one).
file(READ ${debian_files}/lintian-overrides every_package_overrides)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  if(component STREQUAL "tools" AND NOT TARGET zoracat_tool)
    continue()
  endif()
  string(TOUPPER ${component} component_upper)
  set(package ${CPACK_DEBIAN_${component_upper}_PACKAGE_NAME})
  install(FILES ${debian_files}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  set(overrides "${every_package_overrides}")
  if(EXISTS ${debian_files}/${component}.lintian-overrides)
    file(READ ${debian_files}/${component}.lintian-overrides component_overrides)
    string(APPEND overrides "${component_overrides}")
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides/${package} CONTENT "${overrides}")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides/${package}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_files}/lintian-overrides
             ${debian_files}/libraries.lintian-overrides)
# The libraries package updates the linker cache through libc's ldconfig
# trigger (cmake/debian/libraries.lintian-overrides says why the ldconfig
# calls that CPack adds stay).
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${debian_files}/triggers)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
