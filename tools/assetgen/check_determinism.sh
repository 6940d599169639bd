#!/usr/bin/env bash
# Regenerates the station map, the sound effects and the music into a
# temporary directory and compares the bytes with the committed data/.
# Exits non-zero when any file differs or is missing.
set -euo pipefail
shopt -s nullglob
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
py=/usr/bin/python3
[ -x "$py" ] || py=python3
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
start=$SECONDS
"$py" "$here/assetgen.py" --out "$tmp" map sounds music >/dev/null
status=0
files=(game.map)
for f in "$root"/data/sfx/*.wav; do files+=("sfx/$(basename "$f")"); done
files+=(music/track0.ogg music/track1.ogg)
for f in "${files[@]}"; do
  if [ ! -f "$tmp/$f" ]; then
    echo "not generated: $f"; status=1
  elif ! cmp -s "$tmp/$f" "$root/data/$f"; then
    echo "differs: $f"; status=1
  fi
done
# every generated effect must also be committed
for f in "$tmp"/sfx/*.wav; do
  [ -f "$root/data/sfx/$(basename "$f")" ] || { echo "not committed: sfx/$(basename "$f")"; status=1; }
done
[ $status -eq 0 ] && echo "identical: ${#files[@]} files ($((SECONDS - start)) s)"
exit $status
