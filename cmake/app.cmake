# The desktop program: the shell (src/shell), the entry (src/main.cpp,
# src/startup.cpp), the generated configuration and the embedded UI.

pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(APPINDICATOR REQUIRED IMPORTED_TARGET ayatana-appindicator3-0.1)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)

option(ORVANTA_DEV_SERVER "Load the page from the development server (port 1450) instead of the embedded assets" OFF)

set(ORVANTA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(ORVANTA_CONFIG_DIR ${CMAKE_SOURCE_DIR}/config)

# ---- Generated application configuration (from config/) -------------------
file(READ ${ORVANTA_CONFIG_DIR}/app.json ORVANTA_APP_JSON)
file(READ ${ORVANTA_CONFIG_DIR}/capability.json ORVANTA_CAPABILITY_JSON)
string(JSON ORVANTA_PUBKEY_FILE GET "${ORVANTA_APP_JSON}" updater pubkeyFile)
string(JSON ORVANTA_WINDOW_ICON_FILE GET "${ORVANTA_APP_JSON}" windowIcon)
file(READ ${ORVANTA_CONFIG_DIR}/${ORVANTA_PUBKEY_FILE} ORVANTA_UPDATER_PUBKEY)
file(READ ${ORVANTA_CONFIG_DIR}/${ORVANTA_WINDOW_ICON_FILE} ORVANTA_WINDOW_ICON_HEX HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," ORVANTA_WINDOW_ICON_BYTES "${ORVANTA_WINDOW_ICON_HEX}")
if(ORVANTA_DEV_SERVER)
  set(ORVANTA_PAGE_SOURCE "PageSource::DevServer")
else()
  set(ORVANTA_PAGE_SOURCE "PageSource::Embedded")
endif()
configure_file(${CMAKE_SOURCE_DIR}/src/shell/generated_config.cpp.in ${ORVANTA_GENERATED_DIR}/generated_config.cpp @ONLY)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${ORVANTA_CONFIG_DIR}/app.json ${ORVANTA_CONFIG_DIR}/capability.json
  ${ORVANTA_CONFIG_DIR}/${ORVANTA_PUBKEY_FILE} ${ORVANTA_CONFIG_DIR}/${ORVANTA_WINDOW_ICON_FILE})

# ---- Embedded UI: the Vite build writes the asset table ---------------------
find_program(NPM_EXECUTABLE npm REQUIRED)
set(ORVANTA_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(ORVANTA_UI_STAMP ${ORVANTA_UI_DIR}/node_modules/.install-stamp)
set(ORVANTA_ASSET_TABLE ${ORVANTA_GENERATED_DIR}/asset_table.cpp)
file(GLOB_RECURSE ORVANTA_UI_SOURCES CONFIGURE_DEPENDS
  ${ORVANTA_UI_DIR}/src/* ${ORVANTA_UI_DIR}/public/* ${ORVANTA_UI_DIR}/scripts/*)
list(FILTER ORVANTA_UI_SOURCES EXCLUDE REGEX "\\.test\\.tsx?$")

# The same step scripts/install-deps takes, for a build started without it.
add_custom_command(
  OUTPUT ${ORVANTA_UI_STAMP}
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/ui-deps
  DEPENDS ${ORVANTA_UI_DIR}/package-lock.json
  WORKING_DIRECTORY ${ORVANTA_UI_DIR}
  COMMENT "Installing the UI's npm packages"
  VERBATIM)

add_custom_command(
  OUTPUT ${ORVANTA_ASSET_TABLE}
  COMMAND ${CMAKE_COMMAND} -E env ORVANTA_ASSET_TABLE=${ORVANTA_ASSET_TABLE}
          ORVANTA_UI_OUT_DIR=${CMAKE_BINARY_DIR}/ui-dist
          ${NPM_EXECUTABLE} run --silent build
  DEPENDS ${ORVANTA_UI_SOURCES} ${ORVANTA_UI_STAMP}
          ${ORVANTA_UI_DIR}/index.html ${ORVANTA_UI_DIR}/package.json ${ORVANTA_UI_DIR}/vite.config.ts
          ${ORVANTA_UI_DIR}/tsconfig.json
  WORKING_DIRECTORY ${ORVANTA_UI_DIR}
  COMMENT "Building the UI and its asset table"
  VERBATIM)

# ---- Headless shell logic: no GTK, tested without a display -----------------
file(GLOB ORVANTA_SHELL_LOGIC_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/*.cpp)
add_library(orvanta_shell_logic STATIC
  ${ORVANTA_SHELL_LOGIC_SOURCES} ${ORVANTA_GENERATED_DIR}/generated_config.cpp ${ORVANTA_ASSET_TABLE})
target_include_directories(orvanta_shell_logic PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(orvanta_shell_logic PUBLIC orvanta_core PkgConfig::BROTLIDEC OpenSSL::Crypto)

# ---- The program ------------------------------------------------------------
file(GLOB_RECURSE ORVANTA_SHELL_GTK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/gtk/*.cpp)
add_executable(orvanta src/main.cpp src/startup.cpp ${ORVANTA_SHELL_GTK_SOURCES})
target_link_libraries(orvanta PRIVATE orvanta_shell_logic
  PkgConfig::GTK3 PkgConfig::WEBKITGTK PkgConfig::APPINDICATOR)

# ---- The core and the headless logic never see GTK --------------------------
# A guard source fails to compile wherever GTK, GLib or WebKit headers are
# reachable, and the link interfaces are checked here.
target_sources(orvanta_core PRIVATE ${CMAKE_SOURCE_DIR}/src/shell/headless_guard.cpp)
foreach(headless orvanta_core orvanta_shell_logic)
  get_target_property(headless_links ${headless} LINK_LIBRARIES)
  foreach(lib IN LISTS headless_links)
    if(lib MATCHES "GTK|WEBKIT|APPINDICATOR|gtk|webkit|glib|gio|gobject")
      message(FATAL_ERROR "${headless} must not link ${lib}: the core never sees GTK")
    endif()
  endforeach()
endforeach()

# ---- Benchmark baseline: a bare WebKitGTK page from a custom scheme ---------
add_executable(orvanta_bare_webview ${CMAKE_SOURCE_DIR}/bench/bare_webview.c)
target_link_libraries(orvanta_bare_webview PRIVATE PkgConfig::GTK3 PkgConfig::WEBKITGTK)

# ---- End-to-end helper: the desktop settings portal on the test's bus ------
add_executable(orvanta_fake_portal ${CMAKE_SOURCE_DIR}/tests/e2e/fake_portal.c)
target_link_libraries(orvanta_fake_portal PRIVATE PkgConfig::GTK3)
