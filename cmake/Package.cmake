# The Debian package: `cpack` in a build configured with CMAKE_INSTALL_PREFIX=/usr writes
# qorv_VERSION_ARCH.deb, its dependencies found from the programs' shared libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qorv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "qorv maintainers <maintainers@users.noreply.c-seed-631129e2.example>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert files of fixed-length mainframe records")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"qorv converts files of fixed-length mainframe records into files that PC
software can read, driven by a small instruction file: EBCDIC text with or
without katakana into JIS X 0201, JIS X 0208 kanji in JIS or EUC form into
Shift_JIS or EUC-JP, packed and zoned decimal and binary numbers into
text.
.
It has a desktop window (qorv), a command-line front end (qorv-convert)
and a tool that writes the instruction file for a record from its COBOL
copybook (qorv-copybook).")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The window's captions are Japanese: without a Japanese gothic font every one of them is drawn as
# empty boxes, and an installation without recommended packages must still be readable. The
# libraries' dependencies, found by dpkg-shlibdeps, are added to these.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-japanese-gothic")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The icon folders' index.theme.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS hicolor-icon-theme)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
