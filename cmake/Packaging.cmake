# Installed layout: the program lives in its own directory with the help page
# beside it, because it looks for help/help.htm next to its real file; bin/
# holds a symbolic link to it.
set(TRIVANE_PRIVATE_DIR lib/trivane)

install(TARGETS trivane RUNTIME DESTINATION ${TRIVANE_PRIVATE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/app/help/help.htm DESTINATION ${TRIVANE_PRIVATE_DIR}/help)
install(CODE "
  set(bin_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bin_dir}\")
  file(CREATE_LINK ../${TRIVANE_PRIVATE_DIR}/trivane \"\${bin_dir}/trivane\" SYMBOLIC)
  message(STATUS \"Installing: \${bin_dir}/trivane -> ../${TRIVANE_PRIVATE_DIR}/trivane\")
")

install(FILES ${PROJECT_SOURCE_DIR}/app/trivane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/app/resources/trivane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/app/resources/icons/trivane-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME trivane.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trivane)
set(CPACK_PACKAGE_VENDOR "Trivane")
set(CPACK_PACKAGE_CONTACT "Trivane <support@trivane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Symmetrical components of three-phase phasors")
set(CPACK_PACKAGE_INSTALL_DIRECTORY trivane)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
