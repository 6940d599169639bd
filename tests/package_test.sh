#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian (no error or warning),
# installs it with apt-get, checks what it puts on the machine, runs the
# installed game under Xvfb from empty directories and removes the package
# again. Needs root and dpkg; exits 77 (skipped) without them.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
SKIP=77

skip() { echo "SKIPPED: $*"; exit $SKIP; }
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in dpkg dpkg-query apt-get xvfb-run xdotool lintian man; do
  command -v "$tool" >/dev/null || skip "$tool is not available"
done
dpkg-query -W -f='${Status}' px719 2>/dev/null | grep -q "installed" &&
  skip "a px719 package is already installed; leaving it alone"

tmp=$(mktemp -d)
before="$tmp/packages.before"
dpkg-query -W -f='${Package}\n' | sort >"$before"
installed=0
cleanup() {
  if [ $installed -eq 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq px719 >/dev/null 2>&1
    # and whatever apt-get brought in for it
    dpkg-query -W -f='${Package}\n' | sort | comm -13 "$before" - |
      xargs -r env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq >/dev/null 2>&1
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP  # the EXIT trap removes the package then too

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

deb=$("$src/scripts/package" "$build") || { echo "FAILED: scripts/package"; exit 1; }
echo "package: $deb"
check "file name px719_VERSION_amd64.deb" bash -c '[[ $(basename "$1") =~ ^px719_[0-9]+\.[0-9]+\.[0-9]+_amd64\.deb$ ]]' _ "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libstdc++6 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libpng16-16; do
  check "depends on $lib" grep -q "$lib" <<<"$depends"
done
# Errors and warnings fail; docs/packaging.md explains what lintian may still say.
lintian --fail-on error,warning --display-info "$deb" >"$tmp/lintian.txt" 2>&1
check "lintian finds no error or warning" [ $? -eq 0 ]
grep -v "running with root privileges" "$tmp/lintian.txt"
check "long description lines under 80 columns" bash -c \
  '! dpkg-deb -f "$1" Description | awk "length > 79 { bad = 1 } END { exit !bad }"' _ "$deb"

installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$tmp/apt.log" 2>&1 ||
  { cat "$tmp/apt.log"; echo "FAILED: apt-get install"; exit 1; }

game=/usr/games/px719
check "the game in /usr/games, not /usr/bin" bash -c '[ -x "$1" ] && [ ! -e /usr/bin/px719 ]' _ "$game"
check "the game is stripped" bash -c 'file -b "$1" | grep -q ", stripped"' _ "$game"
package_version=$(dpkg-deb -f "$deb" Version)
check "px719 --version names $package_version" grep -q "$package_version" <<<"$("$game" --version)"
check "music installed" test -s /usr/share/px719/music/track0.ogg -a -s /usr/share/px719/music/track1.ogg
for demo in "$src"/data/demos/*.dem; do
  check "demo $(basename "$demo") installed" cmp -s "$demo" "/usr/share/px719/demos/$(basename "$demo")"
done
doc=/usr/share/doc/px719
check "copyright in the machine-readable format" bash -c '
  head -1 "$1" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" &&
  grep -q "^Files: \*$" "$1" &&
  for name in $(sed -n "s/^License: //p" "$1" | sort -u); do
    grep -q "^License: $name\$" "$1" && awk -v n="$name" "/^Files:/ { f = 1 } /^License: / && \$2 == n && !f { t = 1 } /^$/ { f = 0 } END { exit !t }" "$1" || exit 1
  done' _ "$doc/copyright"
# The game's own licence: MIT for every file, the text of LICENSE.
check "copyright: License MIT for every file" bash -c \
  '[ "$(sed -n "s/^License: //p" "$1" | sort -u)" = MIT ]' _ "$doc/copyright"
check "copyright: the MIT text of LICENSE" bash -c \
  'diff <(sed -n "3,\$p" "$2") <(awk "/^License: MIT\$/ && !f { s = 1; next } /^Files:/ { f = 1 } /^$/ { f = 0; s = 0 } s" "$1" | sed "s/^ //; s/^\.\$//") >/dev/null' \
  _ "$doc/copyright" "$src/LICENSE"
check "metainfo: project_license MIT" grep -q "<project_license>MIT</project_license>" /usr/share/metainfo/px719.metainfo.xml
check "changelog compressed, its last entry this version" bash -c \
  'gzip -t "$1" && zcat "$1" | head -1 | grep -q "^px719 ($2) "' _ "$doc/changelog.gz" "$package_version"
# The manual page lists every line of --help: option, value and words.
MANWIDTH=200 man -l /usr/share/man/man6/px719.6.gz >"$tmp/man.txt" 2>&1
check "man px719 shows the manual page" grep -q "^PX719(6)" "$tmp/man.txt"
man_text=" $(tr -s ' \n' '  ' <"$tmp/man.txt") "
while read -r line; do
  [[ $line == --* ]] || continue
  line=$(tr -s ' ' <<<"$line")
  check "manual page: ${line%% *}" bash -c '[[ $1 == *" $2 "* ]]' _ "$man_text" "$line"
done < <("$game" --help)
check "desktop entry valid" desktop-file-validate /usr/share/applications/px719.desktop
check "desktop entry opens px719:// links" grep -qx "MimeType=x-scheme-handler/px719;" /usr/share/applications/px719.desktop
check "desktop entry has the hosting action" grep -qx "Exec=px719 --host" /usr/share/applications/px719.desktop
# A link is outside input: a bad one is refused, and nothing of it runs.
check "a bad px719:// link is refused" bash -c '"$1" "px719://x;touch $2/ran/join/KQ7M-X4TP"; [ $? -eq 2 ] && [ ! -e "$2/ran" ]' _ "$game" "$tmp"
check "metainfo valid" appstreamcli validate --no-net /usr/share/metainfo/px719.metainfo.xml
for size in 48 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/px719.png
  check "icon $size x $size" bash -c '[ "$(identify -format "%wx%h" "$1")" = "$2x$2" ]' _ "$icon" "$size"
done

# Runs the installed game in directory $1 with the given environment, clicks
# RUN GAME in the launcher (which writes api.dat once the display is open)
# until $2 exists, and lets PX719_EXIT_AFTER_FRAMES end it.
run_game() {
  local dir=$1 expect=$2; shift 2
  cat >"$tmp/drive.sh" <<'DRIVE'
expect=$1
/usr/games/px719 --verbose >game.log 2>&1 &
pid=$!
for i in $(seq 12); do
  sleep 0.7
  [ -e "$expect" ] && break
  xdotool mousemove 512 341 mousedown 1; sleep 0.15; xdotool mouseup 1
done
wait $pid
DRIVE
  (cd "$dir" && env -u XDG_DATA_HOME SDL_AUDIODRIVER=dummy PX719_EXIT_AFTER_FRAMES=600 "$@" \
     timeout 120 xvfb-run -a -s '-screen 0 1024x768x24' bash "$tmp/drive.sh" "$expect")
}

work="$tmp/work" && mkdir -p "$work"
run_game "$work" "$tmp/xdg/px719/api.dat" HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg"
check "game from an empty directory ends with status 0" [ $? -eq 0 ]
check "api.dat in \$XDG_DATA_HOME/px719" test -s "$tmp/xdg/px719/api.dat"
check "nothing but the log in the working directory" [ "$(ls "$work")" = game.log ]
check "no settings under \$HOME" [ ! -e "$tmp/home/.local/share/px719" ]
check "--verbose names the installed music" grep -qx "px719: music: /usr/share/px719/music" "$work/game.log"
check "--verbose names the settings directory" grep -q "^px719: settings: $tmp/xdg/px719/ " "$work/game.log"

work="$tmp/work2" && mkdir -p "$work"
run_game "$work" "$tmp/home/.local/share/px719/api.dat" HOME="$tmp/home"
check "api.dat in ~/.local/share/px719 without XDG_DATA_HOME" test -s "$tmp/home/.local/share/px719/api.dat"
check "nothing but the log in the second working directory" [ "$(ls "$work")" = game.log ]

work="$tmp/work3" && mkdir -p "$work"
echo "not a directory" >"$tmp/blocker"
run_game "$work" "$work/api.dat" HOME="$tmp/blocker" XDG_DATA_HOME="$tmp/blocker/data"
check "game with an unwritable user directory ends with status 0" [ $? -eq 0 ]
check "unwritable user directory: no settings in the working directory" [ "$(ls "$work")" = game.log ]
check "unwritable user directory said once with --verbose" [ "$(grep -c "cannot write settings to" "$work/game.log")" -eq 1 ]

work="$tmp/portable" && mkdir -p "$work"
head -c 108 /dev/zero >"$work/opt.dat"
run_game "$work" "$work/api.dat" HOME="$tmp/home3"
check "opt.dat in the working directory keeps api.dat there" test -s "$work/api.dat"
check "portable run leaves the user directory alone" [ ! -e "$tmp/home3/.local/share/px719" ]

# A shipped demo played by its name from an empty directory; a name with a
# folder in it is a path, never looked up among the shipped demos (joined
# under them, ../demos/blackout would find the installed one).
work="$tmp/demo" && mkdir -p "$work"
play_demo() {
  (cd "$work" && env SDL_AUDIODRIVER=dummy PX719_EXIT_AFTER_FRAMES=120 HOME="$tmp/home4" \
     timeout 120 xvfb-run -a -s '-screen 0 1024x768x24' /usr/games/px719 --verbose --playdemo "$1" >demo.log 2>&1)
}
play_demo blackout
check "--playdemo blackout plays the installed demo" bash -c \
  '[ $1 -eq 0 ] && grep -qx "px719: demo: /usr/share/px719/demos/blackout.dem" "$2"' _ $? "$work/demo.log"
play_demo ../demos/blackout
check "--playdemo ../demos/blackout is a path" bash -c \
  '[ $1 -eq 1 ] && grep -q "^px719: ../demos/blackout: not a playable demo" "$2"' _ $? "$work/demo.log"

DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq px719 >/dev/null 2>&1
check "package removed" bash -c '! dpkg-query -W -f="\${Status}" px719 2>/dev/null | grep -q "ok installed"'
check "no px719 files after removal" bash -c '[ ! -e /usr/games/px719 ] && [ ! -e /usr/share/px719 ] && [ ! -e /usr/share/applications/px719.desktop ] && [ ! -e /usr/share/man/man6/px719.6.gz ] && [ ! -e /usr/share/doc/px719 ]'
installed=0
dpkg-query -W -f='${Package}\n' | sort | comm -13 "$before" - |
  xargs -r env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq >/dev/null 2>&1

[ $failures -eq 0 ] && echo "package test passed"
exit $((failures > 0))
