#!/usr/bin/env bash
# Builds the component and ddhost, then describes the device over the built-in profile.
# Extra arguments go to `ddhost describe` (for example --json or --lang de).
# Only the description goes to stdout: installing and building report on stderr,
# their details in build/install.log and build/release/build.log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
mkdir -p build/release
log=build/release/build.log
built() {
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 || return
  # A line for a build that has work to do: it takes minutes on a new clone.
  ninja -C build/release -n ddhost veltra_dd 2>/dev/null | grep -q '^\[' && echo "building ddhost (log: $log)" >&2
  cmake --build build/release --target ddhost veltra_dd >>"$log" 2>&1
}
if ! built; then
  echo "run: the build failed; the end of $log:" >&2
  tail -n 30 "$log" >&2
  exit 1
fi
exec build/release/tools/ddhost/ddhost describe "$@"
