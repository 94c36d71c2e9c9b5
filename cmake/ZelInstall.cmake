# What `cmake --install` puts where, and the Debian package CPack makes from
# the same rules (`cpack -G DEB` in a build folder):
#   bin/zel, bin/zelctl                       the programs (install() beside
#                                             their targets)
#   share/applications/zel.desktop            the desktop entry, which takes
#                                             the contact files' type
#   share/mime/packages/zel.xml               that type (*.uin)
#   share/icons/hicolor/<n>x<n>/apps/zel.png  its icon, made from
#                                             resources/art/main.ico
#   share/doc/zel/index.html                  the help page
#   share/doc/zel/copyright, changelog.gz     the package's papers
#                                             (resources/package/)
#   lib/zel/                                  the test flavours' shared
#                                             libraries (cmake/Zel.cmake);
#                                             none in the release build
# The string tables, dialogs, pictures and the help page are compiled into
# the program, so the installed program reads nothing from the build tree or
# from its prefix; the fonts are the system's (fonts-dejavu-core).
include(GNUInstallDirs)

# The icon theme's pictures, made at build time from the program's icon.
add_executable(zel_icon_png ${CMAKE_SOURCE_DIR}/tools/icon/main.cpp)
target_link_libraries(zel_icon_png PRIVATE zel_platform PNG::PNG)
set(zel_icon ${CMAKE_SOURCE_DIR}/resources/art/main.ico)
set(zel_icon_pngs)
foreach(size 32 48 64)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/zel.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:zel_icon_png> ${zel_icon} ${size} ${png}
    DEPENDS zel_icon_png ${zel_icon}
    COMMENT "Making the ${size}x${size} icon"
    VERBATIM)
  list(APPEND zel_icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(zel_icons ALL DEPENDS ${zel_icon_pngs})

install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/zel.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/zel-contact.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages
        RENAME zel.xml)
install(FILES ${CMAKE_SOURCE_DIR}/resources/help/index.html ${CMAKE_SOURCE_DIR}/resources/package/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zel)

# The changelog goes compressed, as Debian's rules have it (-n: the same
# bytes at every build).
set(zel_changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
add_custom_command(
  OUTPUT ${zel_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
  COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/resources/package/changelog ${zel_changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/package/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(zel_changelog ALL DEPENDS ${zel_changelog})
install(FILES ${zel_changelog} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zel)

set(CPACK_PACKAGE_NAME zel)
set(CPACK_PACKAGE_VERSION 0.160)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ZEL, an instant-messaging client")
set(CPACK_PACKAGE_CONTACT "ZEL developers <zel@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
# Links, folders and mail addresses open through xdg-open; without it the
# program greys every button that would open one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
find_program(ZEL_SHLIBDEPS dpkg-shlibdeps)
if(ZEL_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
