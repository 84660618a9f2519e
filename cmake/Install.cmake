# `cmake --install`: the command in bin/, the content in share/ironhawk/content (where the
# command looks when the current folder has none) and a desktop entry; `cpack` makes a .deb
# of the same. Package with a static build (the default), so the command needs only Debian's
# shared libraries, which dpkg-shlibdeps lists as the package's dependencies.
include(GNUInstallDirs)
install(TARGETS ironhawk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ironhawk/content)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ironhawk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ironhawk)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ironhawk: a police robot in an open city, also an eagle and a biker")
set(CPACK_PACKAGE_CONTACT "Ironhawk developers <ironhawk@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")  # the window's text
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
