# What `make install` puts where, and the Debian package `make package` builds from the same
# rules. The programs find their data in ../share/vorn from their own directory.
include(GNUInstallDirs)

install(TARGETS vorn vorn-dis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/VORN32DEMO.HLP ${CMAKE_BINARY_DIR}/bin/VORN.XLT
              ${CMAKE_BINARY_DIR}/bin/VORN.CHV
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vorn)
install(FILES ${PROJECT_SOURCE_DIR}/doc/vorn.1 ${PROJECT_SOURCE_DIR}/doc/vorn-dis.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vorn)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VENDOR "The Vorn developers")
set(CPACK_PACKAGE_CONTACT "The Vorn developers <vorn@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The summary comes first in the control file; this is the text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vorn shows one file at a time as text, as hexadecimal bytes or as x86 code
(16-, 32- and 64-bit), reads DOS and Windows executables, and offers go-to,
a 64-bit calculator, bookmarks, search and replace with wildcards, a strings
listing, a file browser and a history of the files opened. vorn-dis lists a
file as x86 instructions on standard output.")
include(CPack)
