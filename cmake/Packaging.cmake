# SPDX-License-Identifier: GPL-3.0-or-later
#
# Installed layout: the program lives in its own directory with the help page
# beside it, because it looks for help/help.htm next to its real file; bin/
# holds a symbolic link to it.
set(TRIVANE_PRIVATE_DIR lib/trivane)

install(TARGETS trivane RUNTIME DESTINATION ${TRIVANE_PRIVATE_DIR})
install(TARGETS trivane_printing LIBRARY DESTINATION ${TRIVANE_PRIVATE_DIR}/plugins)
install(FILES ${PROJECT_SOURCE_DIR}/app/help/help.htm DESTINATION ${TRIVANE_PRIVATE_DIR}/help)
install(CODE "
  set(bin_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bin_dir}\")
  file(CREATE_LINK ../${TRIVANE_PRIVATE_DIR}/trivane \"\${bin_dir}/trivane\" SYMBOLIC)
  message(STATUS \"Installing: \${bin_dir}/trivane -> ../${TRIVANE_PRIVATE_DIR}/trivane\")
")

set(TRIVANE_HOMEPAGE https://github.com/trivane/trivane)
set(TRIVANE_SCREENSHOT_URL
    https://raw.githubusercontent.com/trivane/trivane/main/docs/screenshot.png)

# The version is the project's; the release date is that of the Debian
# changelog's top entry, which must name the same version.
set(trivane_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${trivane_changelog})
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
foreach(field Version Timestamp)
  execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${trivane_changelog} -S ${field}
                  OUTPUT_VARIABLE trivane_changelog_${field}
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(NOT trivane_changelog_Version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog's top entry is version ${trivane_changelog_Version}, "
                      "the project is ${PROJECT_VERSION}: add an entry for this version")
endif()
set(TRIVANE_RELEASE_EPOCH ${trivane_changelog_Timestamp})
set(trivane_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${TRIVANE_RELEASE_EPOCH})
string(TIMESTAMP TRIVANE_RELEASE_DATE "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${trivane_saved_epoch}")

set(trivane_dist ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/app/${TRIVANE_APP_ID}.metainfo.xml.in
               ${trivane_dist}/${TRIVANE_APP_ID}.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/docs/man/trivane.1.in ${trivane_dist}/trivane.1 @ONLY)
configure_file(${trivane_changelog} ${trivane_dist}/changelog COPYONLY)

# trivane-cli's page comes from its own --help, so the two cannot drift; the
# date is the release's, so that the page is the same in every build.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(trivane_cli_include ${PROJECT_SOURCE_DIR}/docs/man/trivane-cli.h2m)
add_custom_command(
  OUTPUT ${trivane_dist}/trivane-cli.1
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TRIVANE_RELEASE_EPOCH}
          ${HELP2MAN} --no-info --section=1 --include=${trivane_cli_include}
          --output=${trivane_dist}/trivane-cli.1
          $<TARGET_FILE:trivane-cli>
  DEPENDS trivane-cli ${trivane_cli_include}
  COMMENT "Generating the trivane-cli manual page from its --help"
  VERBATIM)

# gzip -n leaves out the name and time stamp, so the package is reproducible.
set(trivane_compressed)
foreach(file trivane.1 trivane-cli.1 changelog)
  add_custom_command(
    OUTPUT ${trivane_dist}/${file}.gz
    COMMAND ${GZIP} -n -9 -k -f ${trivane_dist}/${file}
    DEPENDS ${trivane_dist}/${file}
    VERBATIM)
  list(APPEND trivane_compressed ${trivane_dist}/${file}.gz)
endforeach()
add_custom_target(trivane_dist ALL DEPENDS ${trivane_compressed})

install(FILES ${trivane_dist}/trivane.1.gz ${trivane_dist}/trivane-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${trivane_dist}/${TRIVANE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/app/${TRIVANE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/trivane-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME trivane-cli)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${trivane_dist}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/trivane)

# Icons carry the application's id, as the desktop entry names them, so that
# they cannot clash with another package's "trivane" in the shared theme.
install(FILES ${PROJECT_SOURCE_DIR}/app/resources/trivane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TRIVANE_APP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/app/resources/icons/trivane-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${TRIVANE_APP_ID}.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trivane)
set(CPACK_PACKAGE_VENDOR "Trivane Engineering")
set(CPACK_PACKAGE_CONTACT "Trivane Engineering <support@trivane.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "symmetrical components of three-phase phasors")
# CPack puts the summary before it and turns the empty line into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Trivane decomposes a set of three phasors, one for each phase of a
three-phase system, into its zero-, positive- and negative-sequence
components, and gives the unbalance: the smaller of the positive- and
negative-sequence magnitudes over the larger, as a ratio and in percent.

The package holds the calculator window and trivane-cli, which does the
same decomposition from the command line and for whole files of readings,
writes text, CSV or JSON Lines and draws the phasor diagram as SVG.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY trivane)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TRIVANE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The help window draws the page's figures through Qt's SVG image plugin,
# which Qt loads at run time, so no library dependency names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
