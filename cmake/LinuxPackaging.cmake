# What a Linux desktop expects of an installed program, and the Debian package built from
# it with CPack (cpack -G DEB): the desktop entry, the icon in the hicolor theme, the
# AppStream metainfo, the manual page and the documentation, plus the maintainer scripts
# that set up the machine's settings store.

set(TAVREL_APP_ID "com.orvantis.Tavrel")
set(TAVREL_HOMEPAGE "https://orvantis.example/tavrel" CACHE STRING
    "Home page of Tavrel, named in the AppStream metainfo (its screenshots live below it)")
set(TAVREL_PACKAGE_MAINTAINER "Orvantis <tavrel@orvantis.example>" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")

set(res "${PROJECT_SOURCE_DIR}/resources")
set(gen "${PROJECT_BINARY_DIR}/linux")
get_filename_component(TAVREL_SETTINGS_DIR "${TAVREL_SETTINGS_DB}" DIRECTORY)

# The release date comes with the newest release of the metainfo, which has to be the
# project's version: the package, the manual page and the metainfo then all agree.
file(READ "${res}/${TAVREL_APP_ID}.metainfo.xml.in" metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\" date=\"([0-9-]+)\"")
    message(FATAL_ERROR "${TAVREL_APP_ID}.metainfo.xml.in names no release")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "The newest release of ${TAVREL_APP_ID}.metainfo.xml.in is "
        "${CMAKE_MATCH_1}, the project's version is ${PROJECT_VERSION}: add the release")
endif()
set(TAVREL_RELEASE_DATE "${CMAKE_MATCH_2}")

configure_file("${res}/${TAVREL_APP_ID}.metainfo.xml.in" "${gen}/${TAVREL_APP_ID}.metainfo.xml"
    @ONLY)
configure_file("${res}/tavrel.1.in" "${gen}/tavrel.1" @ONLY)

install(FILES "${res}/${TAVREL_APP_ID}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${gen}/${TAVREL_APP_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${gen}/tavrel.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
# The directory of the no-pile-up locks under /run, made at every boot.
install(FILES "${PROJECT_SOURCE_DIR}/cmake/debian/tavrel-tmpfiles.conf"
    DESTINATION lib/tmpfiles.d RENAME tavrel.conf)
# The documentation directory is named after the package, not the project.
install(FILES "${res}/copyright" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tavrel")
# The monitoring examples, with the installed paths, and the alerting rules for the
# Prometheus series; each example runs the check as an unprivileged user.
install(FILES
    "${PROJECT_SOURCE_DIR}/cli/examples/nagios-tavrel.cfg"
    "${PROJECT_SOURCE_DIR}/cli/examples/nrpe-tavrel.cfg"
    "${PROJECT_SOURCE_DIR}/cli/examples/icinga2-tavrel.conf"
    "${PROJECT_SOURCE_DIR}/cli/examples/tavrel-textfile.cron"
    "${PROJECT_SOURCE_DIR}/cli/examples/tavrel-textfile.service"
    "${PROJECT_SOURCE_DIR}/cli/examples/tavrel-textfile.timer"
    "${PROJECT_SOURCE_DIR}/cli/examples/tavrel-alerts.yml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tavrel/examples")

# The icon: the SVG itself, and PNGs rendered from it at build time for the desktops and
# tools that do not draw SVG icons (the SVG stays the only source of the picture).
install(FILES "${res}/tavrel.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
    RENAME "${TAVREL_APP_ID}.svg")
find_program(TAVREL_RSVG_CONVERT rsvg-convert REQUIRED)
set(icons)
foreach(size 16 32 48 64 128 256)
    set(png "${gen}/icons/${size}x${size}/${TAVREL_APP_ID}.png")
    add_custom_command(OUTPUT "${png}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${gen}/icons/${size}x${size}"
        COMMAND "${TAVREL_RSVG_CONVERT}" --width=${size} --height=${size} --format=png
            --output "${png}" "${res}/tavrel.svg"
        DEPENDS "${res}/tavrel.svg"
        COMMENT "Rendering the ${size}x${size} icon"
        VERBATIM)
    list(APPEND icons "${png}")
    install(FILES "${png}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_target(tavrel_icons ALL DEPENDS ${icons})

# --- The Debian package -------------------------------------------------------------------

# The package's own revision and its date (the top entry of the Debian changelog); the
# release itself and its date come from the metainfo.
set(TAVREL_DEB_RELEASE 3)
set(TAVREL_DEB_RELEASE_DATE "2027-01-01")
set(TAVREL_DEB_VERSION "${PROJECT_VERSION}-${TAVREL_DEB_RELEASE}")
execute_process(COMMAND date -u -R -d "${TAVREL_DEB_RELEASE_DATE}"
    OUTPUT_VARIABLE TAVREL_DEB_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -R -d "${TAVREL_RELEASE_DATE}"
    OUTPUT_VARIABLE TAVREL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
foreach(script postinst postrm)
    configure_file("${PROJECT_SOURCE_DIR}/cmake/debian/${script}.in" "${gen}/debian/${script}"
        @ONLY)
endforeach()
if(TAVREL_BUILD_TESTS)
    # The maintainer scripts against a temporary root; root only (77 means skipped).
    add_test(NAME maintainer_scripts
        COMMAND "${PROJECT_SOURCE_DIR}/tests/packaging/maintainer_scripts_test.sh"
            "${gen}/debian/postinst" "${gen}/debian/postrm" "${TAVREL_SETTINGS_DB}")
    set_tests_properties(maintainer_scripts PROPERTIES SKIP_RETURN_CODE 77)
    # The directory of the locks under /run, made by postinst.
    add_test(NAME maintainer_scripts_run_directory
        COMMAND "${PROJECT_SOURCE_DIR}/tests/packaging/run_directory_test.sh"
            "${gen}/debian/postinst")
    set_tests_properties(maintainer_scripts_run_directory PROPERTIES SKIP_RETURN_CODE 77)
endif()
configure_file("${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in" "${gen}/debian/changelog.Debian"
    @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/cmake/debian/compress.cmake.in"
    "${gen}/debian/compress.cmake" @ONLY)

set(CPACK_PACKAGE_NAME tavrel)
set(CPACK_PACKAGE_VENDOR Orvantis)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${TAVREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compare the dates and sizes of copies of the same files")
# A Debian package installs below /usr, whatever prefix the build tree installs to.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Compresses the manual pages and adds the Debian changelog in the staging tree.
set(CPACK_PRE_BUILD_SCRIPTS "${gen}/debian/compress.cmake")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TAVREL_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TAVREL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tavrel shows, in one window, the copies of up to three files kept at up to
ten locations (directories on file servers, mounted shares, local paths),
each with its modification date and time and its size. Copies older than
a threshold are highlighted; unreachable locations and missing files are
shown as such.
.
tavrel-check runs the same check without a window and prints it as a table,
as JSON, for monitoring plugins (Nagios, Icinga) or for Prometheus.
.
All users of a machine share one set of settings; the members of the
group tavrel may change them.")
# The libraries the binaries link, found by dpkg-shlibdeps, and what the program needs
# besides: the faces its layout was measured with (Liberation, and FreeSans for the
# 8-point face), and adduser for the maintainer
# scripts. The Wayland plugin is recommended: without it Qt uses X11 (XWayland).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-freefont-ttf, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-noto-cjk | fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${gen}/debian/postinst;${gen}/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
