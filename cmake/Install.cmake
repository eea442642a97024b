# Install layout and packages.
#   cmake --install build --prefix DIR   a program directory that runs as it is: DIR/rovanta, its
#                                        desktop entry DIR/rovanta.desktop and the icon
#                                        (DIR/rovanta.svg, DIR/icons/hicolor/NxN/apps/rovanta.png)
#   cpack (in build)                     rovanta-VERSION-Linux.tar.gz of that directory, and a .deb
#                                        that puts it under /opt/rovanta with the desktop entry and
#                                        the icon in the system's places
find_package(Qt6 REQUIRED COMPONENTS Gui Svg)

set(ROVANTA_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/rovanta.svg)
set(ROVANTA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(ROVANTA_ICON_DIR ${PROJECT_BINARY_DIR}/icons/hicolor)

# The PNG sizes are rendered from the SVG at build time by a small tool of our own.
add_executable(rovanta_icon_png ${PROJECT_SOURCE_DIR}/packaging/icon_png.cpp)
target_link_libraries(rovanta_icon_png PRIVATE Qt6::Gui Qt6::Svg)
set(_icon_pngs)
foreach(size ${ROVANTA_ICON_SIZES})
  list(APPEND _icon_pngs ${ROVANTA_ICON_DIR}/${size}x${size}/apps/rovanta.png)
endforeach()
add_custom_command(OUTPUT ${_icon_pngs}
  COMMAND rovanta_icon_png ${ROVANTA_ICON_SVG} ${ROVANTA_ICON_DIR} ${ROVANTA_ICON_SIZES}
  DEPENDS rovanta_icon_png ${ROVANTA_ICON_SVG}
  COMMENT "Rendering the icon")
add_custom_target(rovanta_icons ALL DEPENDS ${_icon_pngs})

# The program directory.
install(TARGETS rovanta RUNTIME DESTINATION .)
install(FILES ${ROVANTA_ICON_SVG} DESTINATION .)
install(DIRECTORY ${ROVANTA_ICON_DIR} DESTINATION icons)
install(FILES ${ROVANTA_ICON_SVG} DESTINATION icons/hicolor/scalable/apps)

# The desktop entries, written at install time (cmake/desktop_entry.cmake says how).
install(CODE "
  set(ROVANTA_DESKTOP_IN \"${PROJECT_SOURCE_DIR}/packaging/rovanta.desktop.in\")
  set(ROVANTA_ICON_DIR \"${ROVANTA_ICON_DIR}\")
  set(ROVANTA_ICON_SVG \"${ROVANTA_ICON_SVG}\")
")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/desktop_entry.cmake)

set(CPACK_PACKAGE_NAME rovanta)
set(CPACK_PACKAGE_VENDOR "Rovanta")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rates the buyers of a marketplace seller's sold orders")
set(CPACK_PACKAGE_CONTACT "Rovanta maintainers <rovanta@localhost>")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the shared libraries: the lists' face and fontconfig's own configuration (without them
# every Chinese text is drawn without glyphs), Qt's own Chinese texts, and WebP avatars.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-zenhei, fontconfig, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Per generator: the archive holds the program directory itself; the .deb stages /opt/rovanta
# and the system's places through DESTDIR.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/RovantaCPackOptions.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} [=[
set(ENV{ROVANTA_PROGRAM_DIR} /opt/rovanta)
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /opt/rovanta)
  set(CPACK_INSTALL_PREFIX /opt/rovanta)
  set(ENV{ROVANTA_SYSTEM_PLACES} 1)
else()
  unset(ENV{ROVANTA_SYSTEM_PLACES})
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_FILE_NAME rovanta-${CPACK_PACKAGE_VERSION}-Linux)
endif()
]=])
include(CPack)
