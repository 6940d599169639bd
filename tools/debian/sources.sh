# Fetching Debian's source packages of the versions installed on this
# machine, for the library builds of other systems (tools/windows/libs.sh,
# tools/web/libs.sh). Sourced, not run:
#   debian_sources_key RECIPE_FILES... -- SOURCE:BINARY...  prints the cache key
#   debian_sources_init CACHE_ROOT    the private apt configuration, indexes fetched
#   fetch PACKAGE VERSION             unpacks a source, prints its directory
#   fetch_next_upstream PACKAGE       the testing release's upstream tarball instead
# Sources come through a private apt configuration (its own deb-src list,
# state and cache under the cache directory): the machine's apt setup is
# never changed. fetch and fetch_next_upstream unpack under $work and note
# what they fetched in $prefix/licenses/versions.txt.

log() { echo "libs.sh: $*" >&2; }

installed_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || { log "$1 is not installed (run scripts/setup)"; exit 1; }
}

# The installed versions of the binary packages, and a hash of the files
# that say how the libraries are built (this file among them), so that a new
# version or a changed recipe builds them anew.
debian_sources_key() {
  local files=() key="" s recipe
  while [ "$1" != "--" ]; do files+=("$1"); shift; done
  shift
  for s in "$@"; do
    key+="${s%%:*}_$(installed_version "${s#*:}")-"
  done
  recipe=$(cat "${files[@]}" "${BASH_SOURCE[0]}" | sha256sum | cut -c1-12)
  echo "$(echo "${key%-}" | tr ':+~' '___')-$recipe"
}

debian_sources_init() {
  apt_dir="$1/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.d"
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$suite" ] || { log "no VERSION_CODENAME in /etc/os-release"; exit 1; }
  cat >"$apt_dir/sources.list" <<LIST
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
}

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
  return 1
}

# fetch_next_upstream PACKAGE: some mirrors lack this release's source files
# of a package; the upstream tarball of the testing release's source is used
# then. apt checks it against the signed source index before keeping it.
# Unpacks it and prints its directory.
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
