#!/usr/bin/env bash
# Checks the Debian packages that `make package` wrote: each holds what it
# must, and lintian finds no error. Usage: scripts/check-packages.sh [DIR]
set -euo pipefail
dir=${1:-build/package}
status=0

check() {  # check PACKAGE PATH...
  local deb
  deb=$(ls "$dir"/"$1"_*.deb 2>/dev/null | head -1 || true)
  if [ -z "$deb" ]; then
    echo "check-packages: no $1 package in $dir (run make package)" >&2
    status=1
    return
  fi
  local contents
  contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
  shift
  for path in "$@"; do
    if ! grep -qxF "./$path" <<<"$contents"; then
      echo "check-packages: $(basename "$deb") lacks /$path" >&2
      status=1
    fi
  done
  echo "check-packages: $(basename "$deb"): $(grep -vc '/$' <<<"$contents") files"
}

icons=()
for size in 48 64 128 256 512; do icons+=("usr/share/icons/hicolor/${size}x${size}/apps/tumblecrate.png"); done
check tumblecrate \
  usr/games/tumblecrate \
  usr/share/tumblecrate/Levels/1.json usr/share/tumblecrate/Levels/tileset.json \
  usr/share/tumblecrate/Prefabs/items/bluebox.png \
  usr/share/applications/tumblecrate.desktop usr/share/metainfo/tumblecrate.metainfo.xml \
  "${icons[@]}" usr/share/icons/hicolor/scalable/apps/tumblecrate.svg \
  usr/share/man/man6/tumblecrate.6.gz usr/share/doc/tumblecrate/copyright
check tumblecrate-server \
  usr/bin/tumblecrate-server lib/systemd/system/tumblecrate-server.service etc/tumblecrate/server.conf \
  usr/share/man/man8/tumblecrate-server.8.gz usr/share/doc/tumblecrate-server/copyright

if [ "$status" -eq 0 ]; then
  lintian --fail-on error "$dir"/tumblecrate_*.deb "$dir"/tumblecrate-server_*.deb || status=1
fi
[ "$status" -eq 0 ] && echo "check-packages: both packages are complete and lintian reports no error"
exit "$status"
