# zoracat_man_page(SOURCE SECTION COMPONENT): configures the manual page
# SOURCE (NAME.SECTION.in, the version of project() substituted), gzips it as
# Debian installs manual pages, builds it with every build and installs it
# under share/man/manSECTION in COMPONENT.  The configured page stays in the
# build directory for the tests that check it.
function(zoracat_man_page source section component)
  get_filename_component(page ${source} NAME_WLE)
  configure_file(${source} ${CMAKE_CURRENT_BINARY_DIR}/${page} @ONLY)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz
                     COMMAND gzip -9 -n -c ${page} > ${page}.gz
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${page}
                     WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} VERBATIM)
  string(REPLACE "." "_" target ${page})
  add_custom_target(${target}_man_page ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          COMPONENT ${component})
endfunction()
