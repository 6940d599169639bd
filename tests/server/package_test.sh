#!/usr/bin/env bash
# Builds the px719-server package and checks what it holds; as root, also
# installs it, runs the installed server and removes it (77: skipped).
set -euo pipefail
root=$1
build=$2
deb=$("$root/dist/server/package" "$build" | tail -1)
contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/px719-server ./lib/systemd/system/px719-server.service ./etc/default/px719-server \
         ./usr/share/doc/px719-server/copyright ./usr/share/doc/px719-server/server.md; do
  grep -q " $f\$" <<<"$contents" || { echo "missing from the package: $f"; exit 1; }
done
dpkg-deb --field "$deb" Depends | grep -q libc6 || { echo "no Depends found"; exit 1; }
[ "$(id -u)" -eq 0 ] || exit 77
dpkg -i "$deb" >/dev/null
trap 'dpkg -r px719-server >/dev/null 2>&1 || true' EXIT
/usr/bin/px719-server --help | grep -q -- --public-url
dpkg -r px719-server >/dev/null
[ ! -e /usr/bin/px719-server ] || { echo "not removed"; exit 1; }
