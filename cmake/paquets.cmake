# What an install puts where, and the packages made from it by CPack:
#   Debian:  cmake -S . -B build-deb -DTALVOR_DEBIAN=ON && cmake --build build-deb
#            && (cd build-deb && cpack -G DEB)          -> talvor_VERSION_ARCH.deb
#   Windows: the cross build (cmake/mingw-w64-x86_64.cmake), then
#            (cd build-windows && cpack -G ZIP)          -> talvor-VERSION-windows-x86_64.zip
# tests/paquets/verifie_deb.sh and tests/paquets/verifie_zip.sh check them.

set(paquets ${CMAKE_SOURCE_DIR}/packaging)

if(WIN32)
  # The zip: the two programs at the top of its folder, how to add the engine to a GUI,
  # and the licence, all with Windows line ends for Notepad.
  install(TARGETS talvor talvor-tools RUNTIME DESTINATION .)
  foreach(texte README LICENSE)
    if(texte STREQUAL README)
      set(source ${paquets}/windows/README.txt)
    else()
      set(source ${CMAKE_SOURCE_DIR}/LICENSE)
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} contenu)
    string(REPLACE "\r\n" "\n" contenu "${contenu}")
    string(REPLACE "\n" "\r\n" contenu "${contenu}")
    file(WRITE ${CMAKE_BINARY_DIR}/paquet/${texte}.txt "${contenu}")
    install(FILES ${CMAKE_BINARY_DIR}/paquet/${texte}.txt DESTINATION .)
  endforeach()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME talvor-${PROJECT_VERSION}-windows-x86_64)
else()
  install(TARGETS talvor talvor-tools RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES README.md DESTINATION ${TALVOR_DOCDIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  # The manual pages, compressed as Debian wants them (man reads both).
  find_program(GZIP gzip)
  foreach(page talvor talvor-tools)
    set(source ${CMAKE_SOURCE_DIR}/doc/${page}.6)
    if(GZIP)
      add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.6.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${GZIP} -9nc ${source} > ${CMAKE_BINARY_DIR}/man/${page}.6.gz
        DEPENDS ${source})
      list(APPEND pages_man ${CMAKE_BINARY_DIR}/man/${page}.6.gz)
    else()
      list(APPEND pages_man ${source})
    endif()
  endforeach()
  add_custom_target(pages_man ALL DEPENDS ${pages_man})
  install(FILES ${pages_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

  if(TALVOR_DEBIAN)
    # Stripped as Debian strips (CPack's plain strip leaves the compiler's notes).
    if(CMAKE_STRIP)
      install(CODE "foreach(programme talvor talvor-tools)
        execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
          \$ENV{DESTDIR}${CMAKE_INSTALL_FULL_BINDIR}/\${programme})
      endforeach()")
    endif()
    # Debian's copyright file stands for the licence; the changelog goes compressed.
    install(FILES ${paquets}/debian/copyright DESTINATION ${TALVOR_DOCDIR}
      PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/paquet/changelog.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/paquet
      COMMAND ${GZIP} -9nc ${paquets}/debian/changelog > ${CMAKE_BINARY_DIR}/paquet/changelog.gz
      DEPENDS ${paquets}/debian/changelog)
    add_custom_target(changelog_debian ALL DEPENDS ${CMAKE_BINARY_DIR}/paquet/changelog.gz)
    install(FILES ${CMAKE_BINARY_DIR}/paquet/changelog.gz DESTINATION ${TALVOR_DOCDIR}
      PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    install(FILES ${paquets}/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
      RENAME talvor PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  else()
    install(FILES LICENSE DESTINATION ${TALVOR_DOCDIR}
      PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvalis <orvalis@talvor.org>")
  # Depends is read off the shared libraries the programs link (dpkg-shlibdeps): the
  # tablebase libraries and the C and C++ runtimes, whatever the build linked.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gaviotatb, xboard | scid | pychess")
  # The long description; CPack puts the summary above it and indents it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Talvor is a chess engine for the Universal Chess Interface: a graphical
chess program (xboard through polyglot, Scid, pychess, cutechess...)
starts it and talks to it through its standard input and output.

It searches with iterative deepening over a principal-variation
alpha-beta search on one or more threads, evaluates with hand-tuned
chess knowledge, plays from its own opening book, probes endgame
tablebases and can learn from the scores of its games.

The package also holds talvor-tools, its companion for people: perft,
bench, evaluation, and building opening books from PGN files.")
endif()

set(CPACK_PACKAGE_NAME talvor)
set(CPACK_PACKAGE_VENDOR Orvalis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "UCI chess engine")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
