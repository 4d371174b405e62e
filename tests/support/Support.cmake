# The test support libraries: the tests link them, and so does the mission benchmark (which
# builds them without the tests).
orvane_module(test_support tests/support DEPS engine_core engine_assets engine_net engine_net_relay GTest::gtest)
# The loopback HTTP server of the web tests.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(test_support PRIVATE PkgConfig::HTTPLIB OpenSSL::Crypto)
orvane_module(test_support_game tests/support/game DEPS test_support game_setup)
