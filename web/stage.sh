#!/usr/bin/env bash
# Puts the web build together in OUT: the page, the fonts, and the module's files under names
# that carry their content's hash (so the browser keeps them for good and a new build is a new
# name), with manifest.json mapping the plain names to the hashed ones.
#   web/stage.sh OBJDIR GENERATED OUT
set -euo pipefail
obj=$1 generated=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out.tmp"
mkdir -p "$out.tmp/fonts"
cp "$here"/page/index.html "$here"/page/play.js "$here"/page/play.css "$here"/page/app.webmanifest "$out.tmp/"
cp "$generated/Icon/tumblecrate.png" "$out.tmp/icon.png"
for f in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
  cp "/usr/share/fonts/truetype/dejavu/$f" "$out.tmp/fonts/$f"
done
entries=()
for f in tumblecrate.js tumblecrate.wasm tumblecrate.data tumblecrate.worker.js; do
  hash=$(sha256sum "$obj/$f" | cut -c1-12)
  name="${f%%.*}.$hash.${f#*.}"
  cp "$obj/$f" "$out.tmp/$name"
  entries+=("\"$f\": \"$name\"")
done
(IFS=,; echo "{${entries[*]}}") > "$out.tmp/manifest.json"
rm -rf "$out"
mv "$out.tmp" "$out"
echo "web build in $out"
