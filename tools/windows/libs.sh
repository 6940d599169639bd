#!/usr/bin/env bash
# Builds zlib, libpng, SDL2, SDL2_mixer and ENet for 64-bit Windows with MinGW-w64
# from Debian's own source packages of the versions installed on this machine,
# and prints the install prefix. The libraries are cached under
#   ${PX719_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/px719-windows}/<versions>-<recipe>
# so that a second build (or CI's fresh clone on the same machine) reuses them.
# Sources come through a private apt configuration (its own deb-src list,
# state and cache under the cache directory): the machine's apt setup is
# never changed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
toolchain="$here/../../cmake/mingw-w64-x86_64.cmake"
jobs=${JOBS:-$(nproc)}
host=x86_64-w64-mingw32

# Source package name, binary package whose installed version is wanted.
sources=(zlib:zlib1g-dev libpng1.6:libpng-dev libsdl2:libsdl2-dev libsdl2-mixer:libsdl2-mixer-dev enet:libenet-dev)

installed_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || { echo "libs.sh: $1 is not installed (run scripts/setup)" >&2; exit 1; }
}

key=""
for s in "${sources[@]}"; do
  key+="${s%%:*}_$(installed_version "${s#*:}")-"
done
# The recipe (this script and the toolchain file) is part of the key too, so
# that a change to how the libraries are built rebuilds them.
recipe=$(cat "$0" "$toolchain" | sha256sum | cut -c1-12)
key=$(echo "${key%-}" | tr ':+~' '___')-$recipe
cache_root=${PX719_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/px719-windows}
prefix="$cache_root/$key/prefix"
# ENet's source may be out of this machine's reach: the other libraries are
# then built and kept without it (marked .without-enet, and programs are
# built without online play), and every later run tries ENet again.
if [ -f "$prefix/.complete" ] && [ ! -f "$prefix/.without-enet" ]; then
  echo "$prefix"
  exit 0
fi

log() { echo "libs.sh: $*" >&2; }
work="$cache_root/$key/work"
rm -rf "$work"
if [ -f "$prefix/.complete" ]; then
  sources=(enet:libenet-dev)
else
  rm -rf "$prefix"
fi
mkdir -p "$work" "$prefix/licenses" "$prefix/lib"

# ---- private apt configuration: a deb-src list for this machine's suite
apt_dir="$cache_root/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.d"
. /etc/os-release
suite=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
cat > "$apt_dir/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security $suite-security main
LIST
apt_private=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=root"
)
log "fetching source indexes"
apt-get -qq "${apt_private[@]}" update >&2

# fetch PACKAGE VERSION: unpacks the source and prints its directory. When the
# installed version's source cannot be fetched (the security archive's pool
# may be out of reach), the newest fetchable source of the same upstream
# release in the suite is used instead, with a message.
fetch() {
  local pkg=$1 want=$2 dir="$work/src-$1" upstream candidates v
  upstream=${want#*:}
  upstream=${upstream%-*}
  candidates=$(apt-cache "${apt_private[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' | sort -u |
    while read -r v; do
      u=${v#*:}
      [ "${u%-*}" = "$upstream" ] && [ "$v" != "$want" ] && echo "$v"
    done | sort -r -V)
  for v in $want $candidates; do
    rm -rf "$dir"
    mkdir -p "$dir"
    if (cd "$dir" && apt-get -qq "${apt_private[@]}" source "$pkg=$v" >/dev/null 2>&1); then
      [ "$v" != "$want" ] && log "$pkg $want: source not reachable, using $v"
      echo "$pkg $v" >>"$prefix/licenses/versions.txt"
      find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
      return
    fi
  done
  log "cannot fetch the source of $pkg $want"
  exit 1
}

# fetch_next_upstream PACKAGE: some mirrors lack this release's ENet source
# files; the upstream tarball of the testing release's source (the same 1.3
# wire protocol) is used then. apt checks it against the signed source index
# before keeping it. Unpacks it and prints its directory.
fetch_next_upstream() {
  local pkg=$1 dir="$work/src-$1-next" next="$apt_dir/next" tarball
  mkdir -p "$next/lists/partial" "$next/sources.d"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian testing main" \
    >"$next/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$next/sources.list" -o "Dir::Etc::SourceParts=$next/sources.d"
    -o "Dir::State::Lists=$next/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
  apt-get -qq "${opts[@]}" update >&2 || return 1
  rm -rf "$dir"
  mkdir -p "$dir"
  (cd "$dir" && apt-get -qq "${opts[@]}" source --download-only "$pkg" >/dev/null 2>&1)
  tarball=$(ls "$dir"/*.orig.tar.* 2>/dev/null | head -1)
  [ -n "$tarball" ] && tar -xf "$tarball" -C "$dir" || return 1
  log "$pkg: this release's source is not reachable, using $(basename "$tarball")"
  echo "$pkg $(basename "$tarball") (upstream tarball of the testing release)" >>"$prefix/licenses/versions.txt"
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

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
      mkdir -p "$prefix/include/enet" "$prefix/lib/pkgconfig"
      install -m644 "$src"/include/enet/*.h "$prefix/include/enet/"
      cat >"$prefix/lib/pkgconfig/libenet.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libenet
Description: Low-latency UDP networking library supporting optional reliability
Version: ${version#*:}
Libs: -L\${libdir} -lenet -lws2_32 -lwinmm
Cflags: -I\${includedir}
PC
      # The same for CMake: find_package(enet CONFIG) gives enet::enet.
      mkdir -p "$prefix/lib/cmake/enet"
      cat >"$prefix/lib/cmake/enet/enet-config.cmake" <<'CONFIG'
get_filename_component(_enet_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET enet::enet)
  add_library(enet::enet STATIC IMPORTED)
  set_target_properties(enet::enet PROPERTIES
    IMPORTED_LOCATION "${_enet_prefix}/lib/libenet.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_enet_prefix}/include"
    INTERFACE_LINK_LIBRARIES "ws2_32;winmm")
endif()
CONFIG
      cp "$src/LICENSE" "$prefix/licenses/ENet.txt"
      rm -f "$prefix/.without-enet"
      ;;
  esac
done
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
