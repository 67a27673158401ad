# The Debian package: cpack -G DEB in the build folder writes
# winscreen_<version>_<arch>.deb. Library dependencies come from
# dpkg-shlibdeps; the Qt platform plugins and the fonts the window is drawn
# in are named here, as no library links them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME winscreen)
set(CPACK_PACKAGE_VENDOR "winscreen developers")
set(CPACK_PACKAGE_CONTACT "winscreen developers <winscreen@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up and test two-line LED window screens")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A desktop tool for the dot-matrix window screens at service counters: over\n"
    "one serial port, usually through a radio module, it sends test texts,\n"
    "changes a screen's parameters, uploads the window-number glyph, programs\n"
    "the radio module's channel and shows every reply byte.\n"
    ".\n"
    "The package has the window (winscreen, in the menu as 双行屏测试), the same\n"
    "operations on the command line with site sheets (winscreenctl), a simulated\n"
    "screen for practice and tests (winscreen-sim), and the window-number glyph\n"
    "files for windows 1 to 150.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-arphic-ukai, fonts-wqy-microhei, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-terminus, xfonts-base, xfonts-wqy")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
