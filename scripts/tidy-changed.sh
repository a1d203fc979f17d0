#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy on the C++ files changed since the commit named
# in .ci/tidy-base, and fails on its errors (CI runs this; so does `make tidy`).
#   scripts/tidy-changed.sh [BUILD_DIR]   (default build/release, which must have been configured)
# A changed header brings in the source file of the same name beside it. When the base is not in
# the clone (a shallow one), the files changed by the commits the clone has are checked instead.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
db="$build/compile_commands.json"
if [ ! -f "$db" ]; then
  echo "tidy: no $db; configure the build first (cmake --preset release)" >&2
  exit 1
fi

base=$(tr -d '[:space:]' < .ci/tidy-base)
if git cat-file -e "$base^{commit}" 2>/dev/null; then
  from=$base
else
  from=""
  for n in 20 10 5 2 1; do
    if git rev-parse -q --verify "HEAD~$n^{commit}" >/dev/null; then from="HEAD~$n"; break; fi
  done
  if [ -z "$from" ]; then
    echo "tidy: the clone has neither $base nor a parent of HEAD; nothing to compare with, nothing checked"
    exit 0
  fi
  echo "tidy: $base is not in this clone; checking what changed since $from"
fi

files=()
while IFS= read -r f; do
  if [[ "$f" == *.h ]]; then
    # x.h beside x.cpp, or LIB/include/NS/x.h for LIB/src/x.cpp
    if [[ "$f" == */include/* ]]; then f="${f%%/include/*}/src/$(basename "${f%.h}").cpp"; else f="${f%.h}.cpp"; fi
  fi
  [ -f "$f" ] || continue
  # Only what the build compiles has the flags clang-tidy needs.
  grep -qF "\"file\": \"$PWD/$f\"" "$db" || continue
  files+=("$f")
done < <(git diff --name-only --diff-filter=d "$from" -- '*.cpp' '*.h' | sort -u)

if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no changed C++ source since $from"
  exit 0
fi
echo "tidy: ${#files[@]} changed source files since $from"
# g++-only warning flags in the compile commands are not clang-tidy's business; the counts of
# warnings it hid in system headers are noise.
set +e
printf '%s\n' "${files[@]}" | sort -u |
  xargs -r -P "${JOBS:-6}" -n 2 clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option 2>&1 |
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$'
status=${PIPESTATUS[2]}
set -e
if [ "$status" -eq 0 ]; then
  echo "tidy: no errors"
else
  echo "tidy: errors above (the rules and the reasons for what is left out are in .clang-tidy)" >&2
  exit 1
fi
