# SPDX-License-Identifier: Apache-2.0
# The Debian packages: `cpack` in a build configured with CMAKE_INSTALL_PREFIX=/usr writes
# qorv_VERSION_ARCH.deb, its dependencies found from the programs' shared libraries, and
# qorv-dask_VERSION_all.deb, the cluster driver. The driver is a package of its own, not a
# Recommends of qorv: it brings Python and Dask's scheduler with their libraries (a few hundred
# MB), which apt would install with every desktop or command-line installation by default,
# while only the machines that drive or run a cluster want them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qorv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "qorv maintainers <maintainers@users.noreply.c-seed-631129e2.example>"
    CACHE STRING "Maintainer of the Debian package")
# Each package's description opens with its own summary line; the shared summary is left at
# CPack's "none given", which it does not put in front of them.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"convert files of fixed-length mainframe records
qorv converts files of fixed-length mainframe records into files that PC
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

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified dask)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME qorv)
set(CPACK_DEBIAN_UNSPECIFIED_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_DASK_PACKAGE_NAME qorv-dask)
set(CPACK_DEBIAN_DASK_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_DASK_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DASK_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DASK_PACKAGE_DEPENDS
    "qorv (= ${PROJECT_VERSION}), python3, python3-distributed, util-linux")
set(CPACK_DEBIAN_DASK_DESCRIPTION
"convert files of mainframe records in slices on a Dask cluster
qorv-dask converts one file as qorv-convert does, with the same output
bytes, messages and exit status, in slices of whole records spread over
the workers of a Dask cluster (a local one, or a running scheduler whose
workers share the files' filesystem).")
include(CPack)
