# The online tests: px719-netproxy (a UDP fault proxy, a test tool, not
# installed) and the tests of tests/net/, which run px719-headless and px719
# sessions through it, in a test program of their own.
add_library(px719_netproxy_model STATIC
  ${CMAKE_SOURCE_DIR}/tools/netproxy/fault_model.cpp
  ${CMAKE_SOURCE_DIR}/tools/netproxy/options.cpp)
target_include_directories(px719_netproxy_model PUBLIC ${CMAKE_SOURCE_DIR}/tools/netproxy)
add_executable(px719-netproxy ${CMAKE_SOURCE_DIR}/tools/netproxy/main.cpp)
target_link_libraries(px719-netproxy PRIVATE px719_netproxy_model)

file(GLOB PX_NETPLAY_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/net/*.cpp)
add_executable(px719_netplay_tests ${PX_NETPLAY_TEST_SOURCES})
target_link_libraries(px719_netplay_tests PRIVATE px719_netproxy_model px719_headless_platform px719_core
  GTest::gtest GTest::gtest_main)
# The fixtures the online tests share with the others.
target_include_directories(px719_netplay_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(px719_netplay_tests PRIVATE
  PX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  PX_HEADLESS_BIN="$<TARGET_FILE:px719-headless>"
  PX_GAME_BIN="$<TARGET_FILE:px719>"
  PX_NETPROXY_BIN="$<TARGET_FILE:px719-netproxy>")
add_dependencies(px719_netplay_tests px719-headless px719 px719-netproxy)
gtest_discover_tests(px719_netplay_tests WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
  TEST_FILTER "-*RealGameUnderXvfb*"
  PROPERTIES TIMEOUT 600)
# The real windows are driven by timed input: alone, as the other window tests.
gtest_discover_tests(px719_netplay_tests WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
  TEST_FILTER "*RealGameUnderXvfb*"
  PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)

# The link emulator of the tests over network namespaces (Linux TAP
# devices): delay, jitter, loss and duplicates in user space.
add_executable(px719-linkemu ${CMAKE_SOURCE_DIR}/tools/linkemu/main.cpp)
target_compile_definitions(px719_netplay_tests PRIVATE
  PX_LINKEMU_BIN="$<TARGET_FILE:px719-linkemu>"
  PX_SERVER_BIN="$<TARGET_FILE:px719-server>")
add_dependencies(px719_netplay_tests px719-linkemu px719-server)

# The time from JOIN to the first frame of play on each path.
add_executable(px719-online-paths-bench ${CMAKE_SOURCE_DIR}/bench/online_paths.cpp)
target_include_directories(px719-online-paths-bench PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(px719-online-paths-bench PRIVATE
  PX_HEADLESS_BIN="$<TARGET_FILE:px719-headless>"
  PX_LINKEMU_BIN="$<TARGET_FILE:px719-linkemu>"
  PX_SERVER_BIN="$<TARGET_FILE:px719-server>")
add_dependencies(px719-online-paths-bench px719-headless px719-linkemu px719-server)
