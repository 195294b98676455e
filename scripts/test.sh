#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
# checks the Release library, fuzzes briefly, then runs scripts/windows.sh. Ends with a
# summary: what ran, and where the Windows checks ran.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
mkdir -p build
# A compiler cache, where the machine has one, serves every clone: paths are
# taken relative to the clone.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
summary=()
# step LOG COMMAND...: runs a step, its output on the terminal and in LOG.
step() { local log=$1; shift; "$@" 2>&1 | tee "$log"; }

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRA_TESTS=ON -DVELTRA_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build/test

# The component does no start-up work: no static constructors in its library.
for library in build/test/component/libveltra_dd.a build/test/component/libveltra_dd.so; do
  if nm -C "$library" | grep -q '_GLOBAL__sub_I_'; then
    echo "static constructors in $library:" >&2
    nm -C "$library" | grep '_GLOBAL__sub_I_' >&2
    exit 1
  fi
done

step build/test/ctest.log ctest --test-dir build/test --output-on-failure -j "$(nproc)"
summary+=("ctest, gcc with ASan and UBSan:  $(grep -E '^[0-9]+% tests passed' build/test/ctest.log)")
# The web console's page in Debian's Chromium ran as one of them, or was skipped with its reason.
browser=$(grep -E 'Test +#[0-9]+: web_console_browser ' build/test/ctest.log | sed -E 's/.*web_console_browser \.* *//; s/ +[0-9.]+ sec$//') || true
summary+=("web console in Chromium:         ${browser:-not run}")

# The library as it ships (Release, stripped): at most 512 KiB, exports and writable data as reviewed.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build build/release --target veltra_dd
cmake -DLIBRARY=build/release/component/libveltra_dd.so -DNM=nm -DREADELF=readelf -DSTRIP=strip \
  -DWORK_DIR=build/release -DCHECK_SIZE=ON -P tests/library_exports.cmake
summary+=("Release library:                 exports, writable data and size as reviewed")

# A short run of every fuzzer (clang, its own build); a finding fails the test command.
step build/fuzz.log scripts/fuzz.sh 5
summary+=("fuzzers, clang, 5 s each:        $(grep -c '^fuzz .*no finding$' build/fuzz.log) targets, no finding")

# The Windows form of the component, built with mingw-w64 and tested under Wine.
step build/windows.log scripts/windows.sh
summary+=("Windows:                         $(grep -E '^com_test: ' build/windows.log | tail -1)")
summary+=("                                 $(grep -E '^windows: ' build/windows.log | sed 's/^windows: //')")

echo
echo "== summary (this machine: $(uname -m), $(nproc) cores)"
printf '%s\n' "${summary[@]}"
