#!/usr/bin/env bash
# The packages only the web build and its browser test need (large: kept out of make test).
# Safe to run again: what is present is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(emscripten libstb-dev chromium)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-web-deps: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    SUDO=()
  elif command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
  else
    echo "install-web-deps: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -q || echo "install-web-deps: apt-get update failed, trying with the lists we have" >&2
  # The apt lock may be held by another install; wait for it.
  for i in $(seq 1 60); do
    if "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then break; fi
    [ "$i" -eq 60 ] && exit 1
    echo "install-web-deps: apt busy, retrying" >&2
    sleep 10
  done
else
  echo "install-web-deps: all packages present"
fi

# The browser driver for the web test, from npm, pinned in tests/web/package.json.
if [ ! -d tests/web/node_modules/playwright-core ]; then
  (cd tests/web && npm install --no-audit --no-fund --ignore-scripts)
fi
