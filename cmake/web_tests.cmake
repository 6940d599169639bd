# The browser build's tests (tests/web): Playwright with Debian's chromium,
# against dist/web from scripts/web. One CTest test per suite (tests/web/*.test.mjs),
# after npm ci.
add_test(NAME Web.Install COMMAND ${CMAKE_SOURCE_DIR}/tests/web/run.sh --install)
set_tests_properties(Web.Install PROPERTIES FIXTURES_SETUP web_npm SKIP_RETURN_CODE 77 TIMEOUT 300)
file(GLOB PX_WEB_SUITES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/*.test.mjs)
foreach(file ${PX_WEB_SUITES})
  get_filename_component(suite ${file} NAME_WE)
  add_test(NAME Web.${suite} COMMAND ${CMAKE_SOURCE_DIR}/tests/web/run.sh ${suite})
  set_tests_properties(Web.${suite} PROPERTIES FIXTURES_REQUIRED web_npm SKIP_RETURN_CODE 77 TIMEOUT 600
    ENVIRONMENT "PX_HEADLESS_BIN=$<TARGET_FILE:px719-headless>;PX_SERVER_BIN=$<TARGET_FILE:px719-server>")
endforeach()
# The frame rates measured in play want the machine to themselves.
set_tests_properties(Web.play PROPERTIES RUN_SERIAL TRUE)
