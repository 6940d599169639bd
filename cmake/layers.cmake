# The game's layers: one library per folder of src/, built from that folder's
# *.cpp, linking only the layers it may use. docs/layers.md has the table of
# allowed uses, and a test (tests/layers_test.cpp) holds every #include to it.

# px_layer(NAME USES...): px719_NAME from src/NAME/*.cpp, linking px719_USE for each use.
function(px_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(px719_${name} STATIC ${sources})
  foreach(use ${ARGN})
    target_link_libraries(px719_${name} PUBLIC px719_${use})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY PX_LAYER_TARGETS px719_${name})
endfunction()

# The platform's interface and what is built on it alone (pictures, files,
# the clock, display settings). Every other layer sees src/ from here.
px_layer(platform)
target_include_directories(px719_platform PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(px719_platform PRIVATE PNG::PNG ZLIB::ZLIB)
# The game's state (src/*.h): headers only.
add_library(px719_game INTERFACE)
target_link_libraries(px719_game INTERFACE px719_platform)

px_layer(input game)
px_layer(settings input game)
px_layer(audio settings game)
px_layer(world game)
px_layer(panel audio input world game)
px_layer(aliens panel world audio settings game)
px_layer(crew aliens panel world audio input settings game)
px_layer(render crew aliens panel world audio settings game)
px_layer(ui render audio input settings game)
px_layer(demo audio settings game)
px_layer(autopilot crew aliens world input game)
px_layer(state demo crew aliens panel world game)
px_layer(shell ui state autopilot demo render crew aliens panel world audio settings input game)
target_link_libraries(px719_shell PRIVATE px719_assets)
px_layer(net shell state demo render settings input game)
# ENet is the online link's own: no other layer sees it. Without it (the
# browser, a Windows prefix made without it) the link is the one that refuses.
get_target_property(net_sources px719_net SOURCES)
if(PX_WITH_ENET)
  list(FILTER net_sources EXCLUDE REGEX "/src/net/enet_link_none\\.cpp$")
else()
  list(FILTER net_sources EXCLUDE REGEX "/src/net/enet_link\\.cpp$")
endif()
set_property(TARGET px719_net PROPERTY SOURCES ${net_sources})
target_link_libraries(px719_net PRIVATE px719_enet)

# The whole game over the platform interface, for the programs and tests.
add_library(px719_core INTERFACE)
target_link_libraries(px719_core INTERFACE px719_net)
