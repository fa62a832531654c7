# Installing and packaging in Debian's layout for games: the executable under games/, the content
# under share/games/dravik (found from the executable, so an installed or copied tree needs no build
# path), a desktop entry, our icon, AppStream metadata, the manual page, the changelog and the
# copyright; `cpack` makes a .deb of the same tree.
# DRAVIK_INSTALL_BINDIR and DRAVIK_INSTALL_CONTENT_DIR are set before src/ (the executable looks
# there): see CMakeLists.txt.
install(TARGETS dravik RUNTIME DESTINATION ${DRAVIK_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${DRAVIK_INSTALL_CONTENT_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/dravik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon is content (the window shows it too): content/Icon.svg.
install(FILES ${PROJECT_SOURCE_DIR}/content/Icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME dravik.svg)
configure_file(${PROJECT_SOURCE_DIR}/packaging/dravik.metainfo.xml ${PROJECT_BINARY_DIR}/dravik.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/dravik.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME io.github.dravik.dravik.metainfo.xml)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dravik)

# The manual page and the changelog go compressed, without a time stamp in the gzip header, so the
# package is the same on every build.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)
foreach(pair "dravik.6;dravik.6.gz" "changelog;changelog.gz")
  list(GET pair 0 source)
  list(GET pair 1 compressed)
  add_custom_command(OUTPUT ${packaging_out}/${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}
    COMMAND ${GZIP_EXECUTABLE} -9nc ${PROJECT_SOURCE_DIR}/packaging/${source} > ${packaging_out}/${compressed}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${source} VERBATIM)
  list(APPEND packaging_files ${packaging_out}/${compressed})
endforeach()
add_custom_target(dravik_packaging_files ALL DEPENDS ${packaging_files})
install(FILES ${packaging_out}/dravik.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${packaging_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dravik)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dravik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "story-choice puzzle game: pick the picture that saves the story")
# The long description, wrapped as dpkg shows it (cpack keeps the lines as they are).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Each level of Dravik is a short animated story cut into three or four stages."
  "At every stage the player picks one of a few picture options; its clip passes"
  "the stage or fails it, and the story goes on. The levels come in episodes, in"
  "English and French, played with the mouse or a touch screen."
  "."
  "Besides the window, the game plays headless from a script and writes a trace,"
  "and its commands check the content, draw screenshots and play every level by"
  "themselves, for content designers and testers.")
set(CPACK_PACKAGE_CONTACT "Dravik maintainers <maintainers@users.noreply.c-seed-c1e18881.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the library packages the executable links, from dpkg-shlibdeps
# ... and those the window opens when it needs them (sound, images, fonts), which no link shows, and
# the font every text is drawn in (DejaVu Sans, found through fontconfig).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0, libsdl2-image-2.0-0, libsdl2-ttf-2.0-0, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
