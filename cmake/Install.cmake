# SPDX-License-Identifier: Apache-2.0
# What `cmake --install` puts where: the programs, the desktop entry and its icons, the manual
# pages, the documentation with the sample to try, and the files Debian asks of a package (its
# copyright, and its changelog compressed as Debian installs it); qorv-dask, its package and its
# page in the component "dask", which becomes a package of its own.

install(TARGETS qorv-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET qorv-copybook)
  install(TARGETS qorv-copybook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(TARGET qorv)
  install(TARGETS qorv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/ui/qorv.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size IN LISTS QORV_ICON_SIZES)
    install(FILES ${QORV_ICON_DIR}/${size}x${size}/apps/qorv.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

if(QORV_BUILD_MAN)
  foreach(page IN LISTS QORV_MAN_PAGES)
    if((page STREQUAL "qorv-copybook.1" AND NOT TARGET qorv-copybook) OR page STREQUAL "qorv-dask.1")
      continue()
    endif()
    string(REGEX MATCH "[0-9]$" section ${page})
    install(FILES ${QORV_MAN_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()
  install(FILES ${QORV_MAN_DIR}/instruction-file.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/samples/sample.txt ${CMAKE_SOURCE_DIR}/samples/sample.dat
              ${CMAKE_SOURCE_DIR}/samples/sample-expected.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
if(TARGET qorv-copybook)
  install(FILES ${CMAKE_SOURCE_DIR}/samples/customer.cpy ${CMAKE_SOURCE_DIR}/samples/customer.dat
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(QORV_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${QORV_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9n --stdout ${CMAKE_SOURCE_DIR}/packaging/changelog > ${QORV_CHANGELOG_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(qorv_changelog ALL DEPENDS ${QORV_CHANGELOG_GZ})
install(FILES ${QORV_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# qorv-dask: the script on the path, its package where the script looks for it.
install(PROGRAMS ${CMAKE_SOURCE_DIR}/cluster/qorv-dask DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT dask)
# Every Debian package carries its own copyright and changelog.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${QORV_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qorv-dask COMPONENT dask)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/cluster/qorvdask DESTINATION ${CMAKE_INSTALL_DATADIR}/qorv-dask
        COMPONENT dask FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
if(QORV_BUILD_MAN)
  install(FILES ${QORV_MAN_DIR}/qorv-dask.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT dask)
endif()
