#!/usr/bin/env bash
# Builds the component and ddhost, then describes the device over the built-in profile.
# Extra arguments go to `ddhost describe` (for example --json or --lang de).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target ddhost veltra_dd
build/release/tools/ddhost/ddhost describe "$@"
