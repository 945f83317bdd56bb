# A test area whose tests run real local HTTP(S) servers with cpp-httplib
# (Debian ships it as a library built with TLS, zlib and brotli support).
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

function(orvanta_http_test_area area)
  file(GLOB area_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  add_executable(${area}_tests ${area_sources} ${ORVANTA_TEST_SUPPORT})
  target_include_directories(${area}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${area}_tests PRIVATE orvanta_core PkgConfig::CPP_HTTPLIB OpenSSL::SSL
                        GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${area}_tests PROPERTIES LABELS headless TIMEOUT 120 DISCOVERY_TIMEOUT 60)
endfunction()
