#!/usr/bin/env bash
# Fails when a tracked C++ file is not laid out as .clang-format says (`make format-check`);
# `make format` lays them out. Prints each place that differs.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 -r -P "${JOBS:-6}" -n 16 clang-format --dry-run -Werror
echo "check-format: every tracked C++ file is formatted"
