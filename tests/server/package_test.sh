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
# apt-get waits for Debian's package lock (another install may hold it).
apt() { DEBIAN_FRONTEND=noninteractive apt-get -qq -y -o DPkg::Lock::Timeout=600 "$@" >/dev/null; }
if dpkg-query -W -f='${Status}' px719-server 2>/dev/null | grep -q "install ok installed"; then
  echo "px719-server is installed already: not touching it"
  exit 77
fi
apt install "$deb"
trap 'apt remove --purge px719-server || true' EXIT
/usr/bin/px719-server --help | grep -q -- --public-url
apt remove --purge px719-server
trap - EXIT
[ ! -e /usr/bin/px719-server ] || { echo "not removed"; exit 1; }
