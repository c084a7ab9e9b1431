#!/usr/bin/env bash
# Builds walk_vs_du and compares FileSize::directoryStats with du and gdu on trees it generates.
#   bench/walk_vs_du.sh [--parent DIR] [--files N[,N…]] [--rounds R] [--threads T]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${CORVANE_BUILD_DIR:-build}"
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${CORVANE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
cmake --build "$build_dir" --target walk_vs_du >/dev/null
exec "$build_dir/bench/walk_vs_du" "$@"
