#!/usr/bin/env bash
# Installs every Debian package the project builds, runs or tests with.
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang clang-format clang-tidy libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core
  libharfbuzz-dev libfreetype-dev libfribidi-dev gettext
  fonts-noto-ui-core fonts-wqy-microhei fonts-noto-color-emoji
  nlohmann-json3-dev libfmt-dev libspdlog-dev libcairo2-dev
  libfluidsynth-dev libsndfile1-dev musescore-general-soundfont-small
  libcurl4-openssl-dev libssl-dev zlib1g-dev
  libboost-dev libboost-system-dev
  libsqlite3-dev libpq-dev postgresql
  libhiredis-dev redis-server
  libgtest-dev libgmock-dev googletest libbenchmark-dev valgrind
  xvfb xauth wrk nginx-light
  help2man lintian desktop-file-utils appstream
  libnotify-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO=(sudo)
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)  # may prompt for a password
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  echo "install-deps: run as root: apt-get install -y ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q || echo "install-deps: apt-get update failed, trying with the lists we have" >&2
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
