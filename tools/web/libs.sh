#!/usr/bin/env bash
# Builds zlib, libpng, SDL2, SDL2_mixer and ENet for the browser (wasm32, Debian's
# emscripten) from Debian's own source packages of the versions installed on
# this machine, and prints the install prefix. The libraries are cached under
#   ${PX719_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/px719-web}/<versions>-<recipe>
# so that a second build (or CI's fresh clone on the same machine) reuses them.
# The sources are fetched by tools/debian/sources.sh. ENet's socket layer
# (its unix.c) is replaced by tools/web/enet_websocket.c, which carries each
# datagram as one binary message of a WebSocket to the page's server.
#
# Every library is compiled straight from its sources with emcc rather than
# through its own build system: SDL's CMake configure alone takes minutes
# under emscripten, the compile of the files the browser needs seconds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
jobs=${JOBS:-$(nproc)}
# Debian's emscripten runs its JavaScript tools with the node on the PATH;
# their modules (acorn) are Debian's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

sources=(zlib:zlib1g-dev libpng1.6:libpng-dev libsdl2:libsdl2-dev libsdl2-mixer:libsdl2-mixer-dev enet:libenet-dev)

. "$here/../debian/sources.sh"

command -v emcc >/dev/null || { echo "libs.sh: emcc not found (run scripts/setup)" >&2; exit 1; }
key=$(debian_sources_key "$0" "$here/enet_websocket.c" -- "${sources[@]}" emscripten:emscripten)
cache_root=${PX719_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/px719-web}
prefix="$cache_root/$key/prefix"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache_root/$key/work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/licenses" "$prefix/lib" "$prefix/include/SDL2"

debian_sources_init "$cache_root"

# compile_all NAME FLAGS... -- FILES...: compiles the files in parallel into
# $work/obj-NAME and archives them as $prefix/lib/libNAME.a.
compile_all() {
  local name=$1 flags=() objdir="$work/obj-$1"
  shift
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  mkdir -p "$objdir"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'f={}; o="$0/$(echo "$f" | tr / _).o"; emcc "$@" -c "$f" -o "$o" || exit 255' \
    "$objdir" -O2 "${flags[@]}" >"$work/$name-build.log" 2>&1 ||
    { tail -30 "$work/$name-build.log" >&2; exit 1; }
  emar rcs "$prefix/lib/lib$name.a" "$objdir"/*.o
}

for s in "${sources[@]}"; do
  pkg=${s%%:*}
  version=$(installed_version "${s#*:}")
  log "building $pkg $version"
  # (Online play is part of the page: without ENet's source the build fails.)
  src=$(fetch "$pkg" "$version") || { [ "$pkg" = enet ] && src=$(fetch_next_upstream "$pkg"); } ||
    { log "cannot fetch the source of $pkg: no browser build without it"; exit 1; }
  case $pkg in
    zlib)
      # The stream functions only: libpng needs no gz* file access.
      (cd "$src" && compile_all z -- adler32.c compress.c crc32.c deflate.c infback.c inffast.c \
        inflate.c inftrees.c trees.c uncompr.c zutil.c)
      install -m644 "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
      sed -n '/Copyright (C)/,/\*\//p' "$src/zlib.h" > "$prefix/licenses/zlib.txt"
      ;;
    libpng1.6)
      # The configuration header the release ships for builds without its scripts.
      cp "$src/scripts/pnglibconf.h.prebuilt" "$src/pnglibconf.h"
      (cd "$src" && compile_all png -I"$prefix/include" -DPNG_ARM_NEON_OPT=0 -- png.c pngerror.c pngget.c \
        pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c \
        pngwrite.c pngwtran.c pngwutil.c)
      install -m644 "$src/png.h" "$src/pngconf.h" "$src/pnglibconf.h" "$prefix/include/"
      cp "$src/LICENSE" "$prefix/licenses/libpng.txt"
      ;;
    libsdl2)
      # The parts of SDL a browser build uses: the core, the emscripten video,
      # audio, joystick, timer, file system and power back ends, the
      # OpenGL ES 2 and software renderers, generic threads (none started).
      (cd "$src/src" && compile_all SDL2 -I"$src/include" -- \
        $(ls *.c atomic/*.c audio/*.c audio/emscripten/*.c audio/disk/*.c audio/dummy/*.c cpuinfo/*.c \
          dynapi/*.c events/*.c file/*.c filesystem/emscripten/*.c haptic/*.c haptic/dummy/*.c \
          hidapi/*.c joystick/*.c joystick/emscripten/*.c joystick/virtual/*.c joystick/hidapi/*.c \
          libm/*.c loadso/dlopen/*.c locale/*.c locale/emscripten/*.c misc/*.c misc/emscripten/*.c \
          power/*.c power/emscripten/*.c render/*.c render/opengles2/*.c render/software/*.c \
          sensor/*.c sensor/dummy/*.c stdlib/*.c thread/*.c thread/generic/*.c timer/*.c timer/unix/*.c \
          video/*.c video/yuv2rgb/*.c video/emscripten/*.c video/dummy/*.c 2>/dev/null))
      cp "$src"/include/*.h "$prefix/include/SDL2/"
      cp "$src/LICENSE.txt" "$prefix/licenses/SDL2.txt"
      ;;
    libsdl2-mixer)
      # Built-in decoders only: WAV and Ogg Vorbis (stb_vorbis).
      (cd "$src/src" && compile_all SDL2_mixer -I"$src/include" -I"$prefix/include/SDL2" -Icodecs -I. -DMUSIC_WAV \
        -DMUSIC_OGG -DOGG_USE_STB -- *.c codecs/music_wav.c codecs/music_ogg.c codecs/music_ogg_stb.c \
        codecs/load_aiff.c codecs/load_voc.c codecs/mp3utils.c)
      cp "$src/include/SDL_mixer.h" "$prefix/include/SDL2/"
      cp "$src/LICENSE.txt" "$prefix/licenses/SDL2_mixer.txt"
      ;;
    enet)
      # The library's protocol files with our WebSocket socket layer in
      # place of unix.c (a page has no UDP sockets).
      cp "$here/enet_websocket.c" "$src/websocket.c"
      (cd "$src" && compile_all enet -Iinclude -- callbacks.c compress.c host.c list.c packet.c peer.c protocol.c)
      (cd "$src" && emcc -O2 -Wall -Wextra -Werror -Iinclude -c websocket.c -o "$work/enet-websocket.o") \
        >"$work/enet-websocket.log" 2>&1 || { cat "$work/enet-websocket.log" >&2; exit 1; }
      emar rs "$prefix/lib/libenet.a" "$work/enet-websocket.o"
      mkdir -p "$prefix/include/enet"
      install -m644 "$src"/include/enet/*.h "$prefix/include/enet/"
      cp "$src/LICENSE" "$prefix/licenses/ENet.txt"
      ;;
  esac
done
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
