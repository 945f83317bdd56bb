# The installed program: both executables, the desktop entry, the hicolor
# icons and the AppStream metainfo, named by the application identifier; and
# the Debian package CPack builds from the same install rules. Names, version
# and description come from the package information in config/app.json.

string(JSON ORVANTA_PRODUCT_NAME GET "${ORVANTA_APP_JSON}" package name)
string(JSON ORVANTA_PACKAGE_NAME GET "${ORVANTA_APP_JSON}" package packageName)
string(JSON ORVANTA_AUTHORS GET "${ORVANTA_APP_JSON}" package authors)
string(JSON ORVANTA_DESCRIPTION GET "${ORVANTA_APP_JSON}" package description)
string(JSON ORVANTA_IDENTIFIER GET "${ORVANTA_APP_JSON}" identifier)
# The class GTK gives the window: the program name with a capital initial.
set(ORVANTA_WM_CLASS "Orvanta")

set(ORVANTA_DESKTOP_SOURCE_DIR ${CMAKE_SOURCE_DIR}/config/desktop)
set(ORVANTA_DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)
set(ORVANTA_DESKTOP_FILE ${ORVANTA_DESKTOP_DIR}/${ORVANTA_IDENTIFIER}.desktop)
set(ORVANTA_METAINFO_FILE ${ORVANTA_DESKTOP_DIR}/${ORVANTA_IDENTIFIER}.metainfo.xml)
configure_file(${ORVANTA_DESKTOP_SOURCE_DIR}/com.halvorn.orvanta.desktop.in ${ORVANTA_DESKTOP_FILE} @ONLY)
configure_file(${ORVANTA_DESKTOP_SOURCE_DIR}/com.halvorn.orvanta.metainfo.xml.in ${ORVANTA_METAINFO_FILE} @ONLY)

if(TARGET orvanta)
  install(TARGETS orvanta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${ORVANTA_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORVANTA_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The bundle's PNG icons, each in the hicolor folder of its pixel size.
string(JSON ORVANTA_ICON_COUNT LENGTH "${ORVANTA_APP_JSON}" icons)
math(EXPR ORVANTA_ICON_LAST "${ORVANTA_ICON_COUNT} - 1")
foreach(index RANGE ${ORVANTA_ICON_LAST})
  string(JSON icon GET "${ORVANTA_APP_JSON}" icons ${index})
  if(NOT icon MATCHES "\\.png$")
    continue()
  endif()
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  file(READ ${CMAKE_SOURCE_DIR}/config/${icon} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  install(FILES ${CMAKE_SOURCE_DIR}/config/${icon}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${width}x${height}/apps
    RENAME ${ORVANTA_IDENTIFIER}.png)
endforeach()

# ---- Debian package ----------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ORVANTA_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${ORVANTA_AUTHORS})
set(CPACK_PACKAGE_CONTACT ${ORVANTA_AUTHORS})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ORVANTA_PRODUCT_NAME}: ${ORVANTA_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "A desktop operations cockpit for several Amazon cross-border stores, with a local database, and orvanta-mcp, the bridge that lets AI clients reach it with scoped tokens.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the programs themselves; the CJK font is what the
# Chinese pages need to show as text instead of boxes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
