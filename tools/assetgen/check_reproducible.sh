#!/usr/bin/env bash
# Regenerates every asset into a temporary directory and checks that the
# result is byte-identical to what data/ holds: the committed assets are
# exactly what the generator makes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data=$(cd "$here/../../data" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
/usr/bin/python3 "$here/assetgen.py" --out "$tmp" >/dev/null
status=0
for dir in gfx sfx music icons; do
  if ! diff -rq "$data/$dir" "$tmp/$dir"; then status=1; fi
done
cmp "$data/game.map" "$tmp/game.map" || status=1
[ $status -eq 0 ] && echo "assets reproducible: $(find "$tmp" -type f | wc -l) files identical"
exit $status
