#!/usr/bin/env bash
# Checks the Debian packages that `make package` wrote: each holds what it
# must, the data package is shared by every architecture, and lintian
# (pedantic, with its informational tags), appstreamcli and
# desktop-file-validate have nothing to say. Usage: scripts/check-packages.sh [DIR]
set -euo pipefail
dir=${1:-build/package}
status=0
fail() {
  echo "check-packages: $*" >&2
  status=1
}

deb_of() { ls "$dir"/"$1"_*.deb 2>/dev/null | head -1 || true; }

check() {  # check PACKAGE PATH...
  local deb
  deb=$(deb_of "$1")
  if [ -z "$deb" ]; then
    fail "no $1 package in $dir (run make package)"
    return
  fi
  local contents
  contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
  shift
  for path in "$@"; do
    grep -qxF "./$path" <<<"$contents" || fail "$(basename "$deb") lacks /$path"
  done
  echo "check-packages: $(basename "$deb"): $(grep -vc '/$' <<<"$contents") files"
}

metainfo=usr/share/metainfo/org.tumblecrate.tumblecrate.metainfo.xml
desktop=usr/share/applications/tumblecrate.desktop
icons=()
for size in 48 64 128 256 512; do icons+=("usr/share/icons/hicolor/${size}x${size}/apps/tumblecrate.png"); done
check tumblecrate \
  usr/games/tumblecrate "$desktop" "$metainfo" \
  "${icons[@]}" usr/share/icons/hicolor/scalable/apps/tumblecrate.svg \
  usr/share/man/man6/tumblecrate.6.gz usr/share/doc/tumblecrate/copyright
check tumblecrate-data \
  usr/share/tumblecrate/Levels/1.json usr/share/tumblecrate/Levels/tileset.json \
  usr/share/tumblecrate/Prefabs/items/bluebox.png usr/share/tumblecrate/Icon/tumblecrate.png \
  usr/share/doc/tumblecrate-data/copyright
check tumblecrate-server \
  usr/bin/tumblecrate-server lib/systemd/system/tumblecrate-server.service etc/tumblecrate/server.conf \
  usr/share/man/man8/tumblecrate-server.8.gz usr/share/doc/tumblecrate-server/copyright
[ "$status" -eq 0 ] || exit "$status"

game=$(deb_of tumblecrate)
data=$(deb_of tumblecrate-data)
server=$(deb_of tumblecrate-server)
version=$(dpkg-deb --field "$game" Version)
[ "$(dpkg-deb --field "$data" Architecture)" = all ] || fail "tumblecrate-data is not Architecture: all"
if dpkg-deb --contents "$game" | awk '{print $6}' | grep -q '^\./usr/share/tumblecrate/'; then
  fail "the game's package holds data that belongs in tumblecrate-data"
fi
dpkg-deb --field "$game" Depends | tr ',' '\n' | sed 's/^ *//' | grep -qxF "tumblecrate-data (= $version)" ||
  fail "tumblecrate does not depend on tumblecrate-data (= $version)"

# Everything lintian reports, informational and pedantic tags included, fails the check.
lintian -i -I --pedantic --fail-on error,warning,info,pedantic "$game" "$data" "$server" || fail "lintian reports the above"

# The desktop's own checkers, on the files as the package installs them.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$game" "$unpacked"
out=$(appstreamcli validate --no-net --pedantic --explain "$unpacked/$metainfo" 2>&1) || fail "appstreamcli: $out"
if grep -qE '^[EWIP]: ' <<<"$out"; then fail "appstreamcli has something to say:"$'\n'"$out"; fi
out=$(desktop-file-validate "$unpacked/$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate has something to say: $out"

[ "$status" -eq 0 ] && echo "check-packages: the three packages are complete; lintian, appstreamcli and desktop-file-validate are content"
exit "$status"
