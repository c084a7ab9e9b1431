# Install rules and the Debian package. Included from the top-level CMakeLists.txt after the
# application and daemon targets exist; CORVANE_SYSTEMD_UNIT_DIR is set there.

set(CORVANE_APP_ID "com.quellmarch.corva")

# Installed programs find their libraries through the system's linker paths only.
set_target_properties(Corvane Indrova Sablewick corvane-flatpak PROPERTIES INSTALL_RPATH "")
if(TARGET corvane-preview-render)
  set_target_properties(corvane-preview-render PROPERTIES INSTALL_RPATH "")
endif()

# The daemons' units name the installed daemons.
configure_file(Resources/systemd/com.quellmarch.corva.indrova.service.in
  ${CMAKE_BINARY_DIR}/systemd/com.quellmarch.corva.indrova.service @ONLY)
configure_file(Resources/systemd/com.quellmarch.corva.sablewick.service.in
  ${CMAKE_BINARY_DIR}/systemd/com.quellmarch.corva.sablewick.service @ONLY)

install(TARGETS Corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS Indrova Sablewick RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR})
if(CORVANE_UI_FONTS)
  install(FILES ${CORVANE_UI_FONTS} DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane/fonts)
endif()
install(FILES
  Resources/systemd/com.quellmarch.corva.indrova.socket
  ${CMAKE_BINARY_DIR}/systemd/com.quellmarch.corva.indrova.service
  Resources/systemd/com.quellmarch.corva.sablewick.socket
  ${CMAKE_BINARY_DIR}/systemd/com.quellmarch.corva.sablewick.service
  DESTINATION ${CORVANE_SYSTEMD_UNIT_DIR})
# The privileged daemon asks polkit about this action for each call. polkitd reads actions
# from its own folder only, whatever the prefix.
set(CORVANE_POLKIT_ACTION_DIR "/usr/share/polkit-1/actions" CACHE PATH "Where polkitd reads action files")
install(FILES Resources/polkit/com.quellmarch.corva.policy DESTINATION ${CORVANE_POLKIT_ACTION_DIR})

install(FILES Resources/${CORVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES Resources/${CORVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons: the scalable one, and the hicolor sizes drawn from it at build time by librsvg's
# rsvg-convert. Without the tool only the scalable icon is installed.
set(CORVANE_ICON_SIZES 16 22 24 32 48 64 128 256)
install(FILES Resources/corvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${CORVANE_APP_ID}.svg)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  set(CORVANE_PNG_ICONS ON)
  set(icon_outputs)
  foreach(size ${CORVANE_ICON_SIZES})
    set(icon_dir ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
    add_custom_command(OUTPUT ${icon_dir}/${CORVANE_APP_ID}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
      COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --keep-aspect-ratio
              --output=${icon_dir}/${CORVANE_APP_ID}.png ${CMAKE_CURRENT_SOURCE_DIR}/Resources/corvane.svg
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Resources/corvane.svg
      COMMENT "Drawing the ${size}x${size} application icon"
      VERBATIM)
    list(APPEND icon_outputs ${icon_dir}/${CORVANE_APP_ID}.png)
    install(FILES ${icon_dir}/${CORVANE_APP_ID}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(corvane_app_icons ALL DEPENDS ${icon_outputs})
else()
  set(CORVANE_PNG_ICONS OFF)
  message(WARNING "rsvg-convert not found (Debian package librsvg2-bin): only the scalable "
                  "application icon is installed, no PNG sizes.")
endif()

# --- the Debian package: cpack -G DEB in a build configured with -DCMAKE_INSTALL_PREFIX=/usr
# (script/package does that and checks the result).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR Quellmarch)
set(CPACK_PACKAGE_CONTACT "Quellmarch <maintainers@corvane.app>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disk cleaning and system care")
# One string: the extended description's lines as dpkg shows them, each under 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Corvane finds caches, logs, leftovers, duplicates and large files that take\n"
    "up room on the disk and moves what the user picks to the Trash, from where it\n"
    "can be put back. It also shows the system's load, cleans privacy traces and\n"
    "manages the file-name index, with two small socket-activated root helpers for\n"
    "what needs root.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://corvane.app/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the application loads beside its linked libraries: its QML modules, the windowing
# plugins and polkit's tools.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-shapes, qml6-module-qtquick-window, qt6-qpa-plugins, polkitd, pkexec")
# The interface's Chinese text, the file-name index, bundle icons (icns), and the GStreamer
# elements and common decoders of the audio and video preview (without them it shows the
# file's facts).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-noto-cjk, plocate | mlocate, qt6-image-formats-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/Resources/debian/postinst
    ${CMAKE_CURRENT_SOURCE_DIR}/Resources/debian/prerm
    ${CMAKE_CURRENT_SOURCE_DIR}/Resources/debian/postrm)
# The package's documents as Debian keeps them: the copyright and a compressed changelog.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${CMAKE_CURRENT_SOURCE_DIR}/Resources/debian/changelog
          ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Resources/debian/changelog
  VERBATIM)
add_custom_target(corvane_package_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES Resources/debian/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvane)
# Manual pages, compressed as Debian keeps them.
set(man_outputs)
foreach(page Corvane.1 corvane-flatpak.1 corvane-preview-render.1 Indrova.8 Sablewick.8)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/Resources/man/${page})
  set(output ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND man_outputs ${output})
  if(NOT page STREQUAL "corvane-preview-render.1" OR TARGET corvane-preview-render)
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()
add_custom_target(corvane_manual_pages ALL DEPENDS ${man_outputs})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
