#!/usr/bin/env bash
# Builds zlib, libpng, SDL2, SDL2_mixer and ENet for 64-bit Windows with MinGW-w64
# from Debian's own source packages of the versions installed on this machine,
# and prints the install prefix. The libraries are cached under
#   ${PX719_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/px719-windows}/<versions>-<recipe>
# so that a second build (or CI's fresh clone on the same machine) reuses them.
# The sources are fetched by tools/debian/sources.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
toolchain="$here/../../cmake/mingw-w64-x86_64.cmake"
jobs=${JOBS:-$(nproc)}
host=x86_64-w64-mingw32

# Source package name, binary package whose installed version is wanted.
sources=(zlib:zlib1g-dev libpng1.6:libpng-dev libsdl2:libsdl2-dev libsdl2-mixer:libsdl2-mixer-dev enet:libenet-dev)

. "$here/../debian/sources.sh"
# The recipe (this script and the toolchain file) is part of the key too, so
# that a change to how the libraries are built rebuilds them.
key=$(debian_sources_key "$0" "$toolchain" -- "${sources[@]}")
cache_root=${PX719_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/px719-windows}
prefix="$cache_root/$key/prefix"
# ENet's source may be out of this machine's reach: the other libraries are
# then built and kept without it (marked .without-enet, and programs are
# built without online play), and every later run tries ENet again.
if [ -f "$prefix/.complete" ] && [ ! -f "$prefix/.without-enet" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache_root/$key/work"
rm -rf "$work"
if [ -f "$prefix/.complete" ]; then
  sources=(enet:libenet-dev)
else
  rm -rf "$prefix"
fi
mkdir -p "$work" "$prefix/licenses" "$prefix/lib"

debian_sources_init "$cache_root"

cmake_build() {  # cmake_build SOURCE_DIR NAME [CMAKE ARGS...]
  local src=$1 name=$2
  shift 2
  cmake -S "$src" -B "$work/build-$name" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$work/$name-configure.log" 2>&1 ||
    { tail -30 "$work/$name-configure.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j"$jobs" >"$work/$name-build.log" 2>&1 ||
    { tail -30 "$work/$name-build.log" >&2; exit 1; }
  cmake --install "$work/build-$name" >"$work/$name-install.log" 2>&1
}

for s in "${sources[@]}"; do
  pkg=${s%%:*}
  version=$(installed_version "${s#*:}")
  log "building $pkg $version"
  if ! src=$(fetch "$pkg" "$version") && ! { [ "$pkg" = enet ] && src=$(fetch_next_upstream "$pkg"); }; then
    [ "$pkg" = enet ] || exit 1
    log "ENet's source is out of reach: the libraries are kept without it (no online play on Windows)"
    touch "$prefix/.without-enet"
    continue
  fi
  case $pkg in
    zlib)
      # A static libz.a from zlib's library sources (the Debian source has no
      # Windows makefile), so no zlib DLL is needed.
      (cd "$src" && for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback \
        inffast inflate inftrees trees uncompr zutil; do
        $host-gcc-posix -O2 -c "$c.c" -o "$work/zlib-$c.o" || exit 1
      done) >"$work/zlib-build.log" 2>&1 || { tail -20 "$work/zlib-build.log" >&2; exit 1; }
      $host-ar rcs "$prefix/lib/libz.a" "$work"/zlib-*.o
      install -D -m644 "$src/zlib.h" "$prefix/include/zlib.h"
      install -D -m644 "$src/zconf.h" "$prefix/include/zconf.h"
      # zlib's licence is the notice at the top of zlib.h (also in its README).
      sed -n '/Copyright (C)/,/\*\//p' "$src/zlib.h" > "$prefix/licenses/zlib.txt"
      ;;
    libpng1.6)
      cmake_build "$src" libpng -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
      cp "$src/LICENSE" "$prefix/licenses/libpng.txt"
      ;;
    libsdl2)
      cmake_build "$src" sdl2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
      cp "$src/LICENSE.txt" "$prefix/licenses/SDL2.txt"
      ;;
    libsdl2-mixer)
      # Built-in decoders only: WAV and Ogg Vorbis (stb_vorbis); every codec
      # that needs another library is off.
      cmake_build "$src" sdl2mixer -DBUILD_SHARED_LIBS=ON -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
        -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF \
        -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_GME=OFF
      cp "$src/LICENSE.txt" "$prefix/licenses/SDL2_mixer.txt"
      ;;
    enet)
      # A static libenet.a from the library's sources (win32.c is the Windows
      # socket layer, unix.c compiles to nothing there), so no ENet DLL is
      # needed. Programs link it with ws2_32 and winmm, both part of Windows.
      (cd "$src" && for c in callbacks compress host list packet peer protocol win32; do
        $host-gcc-posix -O2 -Iinclude -c "$c.c" -o "$work/enet-$c.o" || exit 1
      done) >"$work/enet-build.log" 2>&1 || { tail -20 "$work/enet-build.log" >&2; exit 1; }
      $host-ar rcs "$prefix/lib/libenet.a" "$work"/enet-*.o
      mkdir -p "$prefix/include/enet"
      install -m644 "$src"/include/enet/*.h "$prefix/include/enet/"
      cp "$src/LICENSE" "$prefix/licenses/ENet.txt"
      rm -f "$prefix/.without-enet"
      ;;
  esac
done
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
