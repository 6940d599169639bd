# Windows executables made with MinGW-w64: no runtime DLLs of the compiler
# (libgcc, libstdc++ and winpthread linked in), px719.exe a GUI program with
# an icon and version information. SDL's own main is not used, so the
# program's main() stays its entry point.
enable_language(RC)
target_compile_definitions(px719_sdl PUBLIC SDL_MAIN_HANDLED)
foreach(exe px719 px719-headless px719-soak)
  if(TARGET ${exe})
    # No link time in the PE header: the same sources give the same bytes.
    target_link_options(${exe} PRIVATE -static -Wl,--no-insert-timestamp)
  endif()
endforeach()
target_link_options(px719 PRIVATE -mwindows)

set(PX_ICON_PNGS
  ${CMAKE_SOURCE_DIR}/data/icons/px719_48.png
  ${CMAKE_SOURCE_DIR}/data/icons/px719_128.png
  ${CMAKE_SOURCE_DIR}/data/icons/px719_256.png)
set(PX_ICO ${CMAKE_BINARY_DIR}/generated/px719.ico)
set(PX_RC_ICON "")
set(PX_ICON_MISSING "")
foreach(png ${PX_ICON_PNGS})
  if(NOT EXISTS ${png})
    list(APPEND PX_ICON_MISSING ${png})
  endif()
endforeach()
if(PX_ICON_MISSING)
  message(WARNING "px719.exe is built without an icon: missing ${PX_ICON_MISSING}")
else()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(
    OUTPUT ${PX_ICO}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/windows/make_ico.py ${PX_ICO} ${PX_ICON_PNGS}
    DEPENDS ${PX_ICON_PNGS} ${CMAKE_SOURCE_DIR}/tools/windows/make_ico.py
    COMMENT "Packing px719.ico")
  set(PX_RC_ICON "1 ICON \"${PX_ICO}\"")
endif()
set(PX_RC_PRODUCT_VERSION ${PROJECT_VERSION})
if(PX_GIT_DESCRIBE)
  set(PX_RC_PRODUCT_VERSION "${PROJECT_VERSION} (${PX_GIT_DESCRIBE})")
endif()
configure_file(${CMAKE_SOURCE_DIR}/tools/windows/px719.rc.in ${CMAKE_BINARY_DIR}/generated/px719.rc @ONLY)
target_sources(px719 PRIVATE ${CMAKE_BINARY_DIR}/generated/px719.rc)
if(NOT PX_ICON_MISSING)
  set_source_files_properties(${CMAKE_BINARY_DIR}/generated/px719.rc PROPERTIES OBJECT_DEPENDS ${PX_ICO})
endif()
