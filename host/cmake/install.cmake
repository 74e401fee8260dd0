# `cmake --install build --prefix P` lays out a relocatable program: everything the build
# tree's bin/ holds goes to P/lib/quillmor (RPATH $ORIGIN keeps it together), P/bin/quillmor
# links to it, and the desktop entry and icons go where desktops look for them.
include(GNUInstallDirs)
# A fixed folder, not the multiarch libdir: bin/quillmor links to it by a relative path.
set(QM_INSTALL_APP_DIR lib/quillmor)

install(TARGETS quillmor quillmor_engine
        qm_plugin_deep_links qm_plugin_folder_picker qm_plugin_secure_storage qm_plugin_biometric
        qm_plugin_screen_info qm_plugin_share qm_plugin_tray qm_plugin_url_launcher qm_plugin_window
        RUNTIME DESTINATION ${QM_INSTALL_APP_DIR}
        LIBRARY DESTINATION ${QM_INSTALL_APP_DIR})
install(TARGETS app LIBRARY DESTINATION ${QM_INSTALL_APP_DIR}/data)
if(TARGET qm_sanitizer_paths)
  # The sanitized build links it into everything (CMakeLists.txt).
  install(TARGETS qm_sanitizer_paths LIBRARY DESTINATION ${QM_INSTALL_APP_DIR})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/app/assets DESTINATION ${QM_INSTALL_APP_DIR}/data)
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK ../${QM_INSTALL_APP_DIR}/quillmor
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillmor\" SYMBOLIC)
")

foreach(size ${QM_ICON_SIZES})
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/quillmor-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME Tovrane.Quillmor.png)
endforeach()

# The desktop entry names the installed program by its full path, so a link handed over by
# the desktop reaches it whether or not the prefix's bin/ is on PATH.
install(CODE "
  set(QM_DESKTOP_IN \"${CMAKE_CURRENT_SOURCE_DIR}/resources/linux/Tovrane.Quillmor.desktop.in\")
  set(QM_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(QM_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/install_desktop_entry.cmake\")
")
