# The browser build's libraries, built by tools/web/libs.sh into the prefix
# given as PX719_WEB_PREFIX: static archives linked by path, so that emcc
# never fetches its own SDL ports.
set(PX719_WEB_PREFIX "" CACHE PATH "Prefix of the libraries built by tools/web/libs.sh")
if(NOT EXISTS "${PX719_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "PX719_WEB_PREFIX (${PX719_WEB_PREFIX}) holds no browser libraries: build with scripts/web")
endif()
# Online play is part of the page: no build without the browser's ENet.
if(NOT EXISTS "${PX719_WEB_PREFIX}/lib/libenet.a")
  message(FATAL_ERROR "PX719_WEB_PREFIX (${PX719_WEB_PREFIX}) holds no ENet: build with scripts/web")
endif()
foreach(lib SDL2 SDL2_mixer png z enet)
  add_library(px_web_${lib} STATIC IMPORTED)
  set_target_properties(px_web_${lib} PROPERTIES IMPORTED_LOCATION ${PX719_WEB_PREFIX}/lib/lib${lib}.a)
endforeach()
add_library(px_web_sdl2 INTERFACE)
target_include_directories(px_web_sdl2 INTERFACE ${PX719_WEB_PREFIX}/include ${PX719_WEB_PREFIX}/include/SDL2)
target_link_libraries(px_web_sdl2 INTERFACE px_web_SDL2)
add_library(PkgConfig::SDL2 ALIAS px_web_sdl2)
add_library(px_web_mixer INTERFACE)
target_link_libraries(px_web_mixer INTERFACE px_web_SDL2_mixer px_web_sdl2)
add_library(PkgConfig::SDL2_MIXER ALIAS px_web_mixer)
set_target_properties(px_web_enet PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${PX719_WEB_PREFIX}/include)
# FindPNG and FindZLIB take the archives as given.
set(ZLIB_INCLUDE_DIR ${PX719_WEB_PREFIX}/include CACHE PATH "" FORCE)
set(ZLIB_LIBRARY ${PX719_WEB_PREFIX}/lib/libz.a CACHE FILEPATH "" FORCE)
set(PNG_PNG_INCLUDE_DIR ${PX719_WEB_PREFIX}/include CACHE PATH "" FORCE)
set(PNG_LIBRARY ${PX719_WEB_PREFIX}/lib/libpng.a CACHE FILEPATH "" FORCE)
