# The browser build (Debian's emscripten, configured by scripts/web): px719.js
# and px719.wasm for the page in web/, with the music and the shipped demos
# in px719.data, loaded into the in-memory file system before the game runs.
set(PX_WEB_LINK_FLAGS
  # The page starts the game after a click (so that sound may play) and
  # calls main again after QUIT.
  -sINVOKE_RUN=0
  # (ENV: the page's online test hook, ?frames=N.)
  -sEXPORTED_RUNTIME_METHODS=['callMain','FS','ENV']
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  # Settings files live in IndexedDB (IDBFS), synchronised after writes.
  -lidbfs.js
  -sFORCE_FILESYSTEM=1
  # The software renderer draws through a 2D canvas, the OpenGL ES 2 one
  # through WebGL 1.
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=1
  # An installed game's layout: the music beside the executable's share
  # directory, so that the settings go to the user directory (IDBFS).
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data/music@/share/px719/music"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data/demos@/demos"
  # ENet's socket layer (tools/web/enet_websocket.c) over the browser's WebSockets.
  -lwebsocket.js
  # The page's side of the game (its __deps also bring in two library
  # functions SDL's audio back end calls, which Debian's emscripten leaves out).
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library_px719.js")
target_link_options(px719 PRIVATE ${PX_WEB_LINK_FLAGS})
set_target_properties(px719 PROPERTIES SUFFIX ".js"
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/library_px719.js")
