#!/usr/bin/env bash
# The drawing of changed regions only gives the pixels of plain drawing.
# Plays shipped demos flat out in the real game under Xvfb, once with
# PX719_PLAIN_DRAWING=1 and once without, and compares the checksum of every
# presented window (PX719_FRAME_CHECKSUMS). Setup scripts bring in what the
# opening frames of the demos do not show: the rooms blacked out, the status
# panel, the end screens.
# Usage: frame_pixels_test.sh PX719_BIN ROOT BACKEND MODE
#   BACKEND opengl|software, MODE fullscreen|windowed. The screen is
#   1920 x 1080: full screen scales the picture to 1440 x 1080 between bars,
#   the 1024 x 768 window shows it 1:1.
set -euo pipefail
bin=$(realpath "$1") root=$(realpath "$2") backend=$3 mode=$4
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rooms_dark() { for r in $(seq 1 255); do echo "set RoomTable[$r].info.dark 1"; done; }

# demo, presents, setup script lines
run_case() {
  local name=$1 demo=$2 presents=$3 script=$4
  local dir="$work/$name"
  mkdir -p "$dir"
  # api.dat: magic 4321, then the launcher's choice (0 OpenGL, 1 software).
  printf '\xe1\x10\x00\x00%b\x00\x00\x00' "\\x0$([ "$backend" = opengl ] && echo 0 || echo 1)" >"$dir/api.dat"
  printf 'mode = %s\nwindow_width = 1024\nwindow_height = 768\n' "$mode" >"$dir/display.cfg"
  printf '%s\n' "$script" >"$dir/setup"
  # Both ways at once, each on its own X server.
  for way in plain changed; do
    local plain=0
    [ $way = plain ] && plain=1
    (cd "$dir" && HOME="$dir" XDG_DATA_HOME="$dir" PX719_PLAIN_DRAWING=$plain PX719_EXIT_AFTER_FRAMES=$presents \
      PX719_FRAME_CHECKSUMS="$dir/$way.sums" PX719_SETUP_SCRIPT="$dir/setup" timeout 600 \
      xvfb-run -a -s '-screen 0 1920x1080x24' "$bin" --no-attract --timedemo "$root/data/demos/$demo" \
      >"$dir/$way.out" 2>&1) &
  done
  wait || true
  for way in plain changed; do
    touch "$dir/$way.sums"
    if [ "$(wc -l <"$dir/$way.sums")" -ne "$presents" ]; then
      echo "$name: $way drawing presented $(wc -l <"$dir/$way.sums") of $presents frames" >&2
      cat "$dir/$way.out" >&2
      return 1
    fi
  done
  local first
  first=$(diff "$dir/plain.sums" "$dir/changed.sums" | sed -n 's/^< \([0-9]*\) .*/\1/p' | head -1)
  if [ -n "$first" ]; then
    echo "$name ($backend, $mode): frame $first differs from plain drawing" >&2
    return 1
  fi
  # The frames must have changed while playing, or nothing was compared.
  local distinct
  distinct=$(cut -d' ' -f3 "$dir/plain.sums" | sort -u | wc -l)
  if [ "$distinct" -lt $((presents / 4)) ]; then
    echo "$name: only $distinct different frames in $presents" >&2
    return 1
  fi
  echo "$name ($backend, $mode): $presents frames identical, $distinct different pictures"
}

status=0
# Two players: the views turning, every room blacked out, then the failure
# screen.
run_case two_players blackout.dem 480 "$(printf 'frame 150\n%s\nframe 150\nset screenState 15' "$(rooms_dark)")" || status=1
# One player: the views turning, the status panel sliding in, then the
# company's report of the mission accomplished.
run_case one_player accomplished_one_player.dem 480 "$(printf '%s\n' 'frame 120' 'set panelOpen 1' \
  'set panelSlide 0' 'set panelClosing 0' 'frame 150' 'set MissionFlags[2] 1' 'set panelClosing 1' \
  'set panelSlide 0' 'set screenState 5')" || status=1
exit $status
