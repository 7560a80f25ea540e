# What `cmake --install` puts where (GNUInstallDirs), and the Debian package made from it.

install(TARGETS ambrell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ambrell_sound ambrell_modem ambrell_spelling ambrell_print ambrell_keyring ambrell_cabinet LIBRARY DESTINATION ${AMBRELL_INSTALL_MODULE_DIR})

# Read-only resources: the shipped files, and those the build generates beside the program.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${AMBRELL_INSTALL_RESOURCE_DIR}
  PATTERN CMakeLists.txt EXCLUDE)
foreach(generated IN LISTS AMBRELL_GENERATED_RESOURCE_DIRS)
  install(DIRECTORY ${AMBRELL_BIN_DIR}/${generated} DESTINATION ${AMBRELL_INSTALL_RESOURCE_DIR})
endforeach()

# The desktop's menu entry, icon and software-centre description.
install(FILES ${PROJECT_SOURCE_DIR}/data/${AMBRELL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/${AMBRELL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${AMBRELL_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ambrell)
set(CPACK_PACKAGE_VENDOR Halvex)
set(CPACK_PACKAGE_CONTACT "Halvex <support@halvex.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Personal information manager: appointments, contacts, passwords, notes")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-en-us, mythes-en-us")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ambrell keeps appointments with recurrence and reminders, an address book
with a phone dialer, passwords, notes, desktop stickers and a Today agenda
in one database file, with backup and restore.")
include(CPack)
