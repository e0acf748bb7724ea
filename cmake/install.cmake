# Installation and the Debian package.
#
# `cmake --install <build> --prefix P` puts the three programs in P/bin and the program
# folder's contents in P/share/vantortools, where the program finds them when it does not
# lie in its build folder (src/link/program_folder.h). `cpack -G DEB` in the build folder
# (or scripts/package) makes the Debian package for /usr.
include(GNUInstallDirs)

set(VT_APP_ID org.qmr.VantorTools)
set(VT_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/vantortools)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS vantortools vantorctl vantorsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The program folder, as the build copies it beside the executables, with the templates
# the build writes.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/folder/ DESTINATION ${VT_SHARE_DIR})
install(FILES ${VT_DATA_TEMPLATES} DESTINATION ${VT_SHARE_DIR}/default)

install(FILES ${CMAKE_SOURCE_DIR}/resources/${VT_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/${VT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/vantortools.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VT_APP_ID}.svg)
foreach(size 48 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/vantortools-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${VT_APP_ID}.png)
endforeach()

# Manual pages and the package's documents, compressed the way Debian keeps them.
set(VT_DOC_OUT ${CMAKE_BINARY_DIR}/doc)
set(VT_MAN_PAGES)
foreach(page vantortools vantorctl vantorsim)
  set(out ${VT_DOC_OUT}/${page}.1.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VT_DOC_OUT}
    COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/resources/man/${page}.1 > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/man/${page}.1)
  list(APPEND VT_MAN_PAGES ${out})
endforeach()
# The changelog names this version's release date (as the metainfo file does), so the
# package's bytes depend on the sources only.
set(VT_RELEASE_DATE "Sun, 13 Dec 2026 00:00:00 +0000")
set(VT_MAINTAINER "QMR Service <service@vantortools.invalid>")
file(CONFIGURE OUTPUT ${VT_DOC_OUT}/changelog.Debian.in CONTENT
  "vantortools (${PROJECT_VERSION}-1) stable; urgency=medium\n\n  * Release ${PROJECT_VERSION}.\n\n -- ${VT_MAINTAINER}  ${VT_RELEASE_DATE}\n")
add_custom_command(OUTPUT ${VT_DOC_OUT}/changelog.Debian.gz
  COMMAND gzip -9 -n -c ${VT_DOC_OUT}/changelog.Debian.in > ${VT_DOC_OUT}/changelog.Debian.gz
  DEPENDS ${VT_DOC_OUT}/changelog.Debian.in)
add_custom_target(install_docs ALL DEPENDS ${VT_MAN_PAGES} ${VT_DOC_OUT}/changelog.Debian.gz)
install(FILES ${VT_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright ${VT_DOC_OUT}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantortools)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantortools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR QMR)
set(CPACK_PACKAGE_CONTACT ${VT_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service and data tool for the Vantor flue-gas analyser")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The summary above is the package's first description line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A service technician connects the portable flue-gas analyser over a serial line
or a USB-serial adapter and reads and changes its configuration tables,
downloads and exports stored measurements, watches live values, copies the
display and uploads firmware. The package has the program with its windows
(vantortools), the command-line tool (vantorctl) and a simulated instrument
(vantorsim).
.
To use a serial port, a user must be in the group dialout.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/resources/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

if(VT_TESTS)
  enable_testing()
  # Installs, runs the installed programs from a read-only prefix and builds the package.
  add_test(NAME install_and_package
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install_and_package PROPERTIES TIMEOUT 600)
endif()
