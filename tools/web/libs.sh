#!/usr/bin/env bash
# Builds zlib, libpng, SDL2 and SDL2_mixer for the browser (wasm32, Debian's
# emscripten) from Debian's own source packages of the versions installed on
# this machine, and prints the install prefix. The libraries are cached under
#   ${PX719_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/px719-web}/<versions>-<recipe>
# so that a second build (or CI's fresh clone on the same machine) reuses them.
# Sources come through a private apt configuration (its own deb-src list,
# state and cache under the cache directory): the machine's apt setup is
# never changed.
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

sources=(zlib:zlib1g-dev libpng1.6:libpng-dev libsdl2:libsdl2-dev libsdl2-mixer:libsdl2-mixer-dev)

installed_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || { echo "libs.sh: $1 is not installed (run scripts/setup)" >&2; exit 1; }
}

command -v emcc >/dev/null || { echo "libs.sh: emcc not found (run scripts/setup)" >&2; exit 1; }
key=""
for s in "${sources[@]}"; do
  key+="${s%%:*}_$(installed_version "${s#*:}")-"
done
key+="emscripten_$(installed_version emscripten)-"
recipe=$(cat "$0" | sha256sum | cut -c1-12)
key=$(echo "${key%-}" | tr ':+~' '___')-$recipe
cache_root=${PX719_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/px719-web}
prefix="$cache_root/$key/prefix"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

log() { echo "libs.sh: $*" >&2; }
work="$cache_root/$key/work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/licenses" "$prefix/lib" "$prefix/include/SDL2"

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
# installed version's source cannot be fetched, the newest fetchable source
# of the same upstream release in the suite is used instead, with a message.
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
  src=$(fetch "$pkg" "$version")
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
  esac
done
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
