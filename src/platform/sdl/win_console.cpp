/*
 * Reopens stdout and stderr on the parent process's console, skipping a stream that already has a
 * usable handle; outside Windows it is an empty function.
 */
#include "platform/sdl/win_console.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

namespace px {

#ifdef _WIN32

namespace {

bool Redirected(DWORD stream) {
  HANDLE h = GetStdHandle(stream);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void AttachParentConsole() {
  const bool out = Redirected(STD_OUTPUT_HANDLE), err = Redirected(STD_ERROR_HANDLE);
  // AttachConsole fails when the parent has no console; both streams then stay as they were.
  if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out) std::freopen("CONOUT$", "w", stdout);
  if (!err) std::freopen("CONOUT$", "w", stderr);
}

#else

void AttachParentConsole() {}

#endif

}  // namespace px
