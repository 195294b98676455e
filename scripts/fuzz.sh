#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers) into build/fuzz/ and runs each for SECONDS_PER_TARGET (default 5),
# one line per target. A finding fails the script; its input is left in
# build/fuzz/findings/. The repository's corpus (fuzz/corpus/<target>/) seeds
# each run and is never written; what a run adds stays in build/fuzz/corpus/.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS_PER_TARGET]" >&2; exit 2; }
out=build/fuzz
mkdir -p "$out/findings"
log=$out/fuzz.log
: >"$log"

scripts/install-deps.sh --fuzz >>"$log" 2>&1
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD"  # paths relative to the clone: every clone shares the cache
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if ! { CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DVELTRA_FUZZ=ON -DVELTRA_SANITIZE=ON "${launcher[@]}" &&
       cmake --build "$out" --target fuzz_targets; } >>"$log" 2>&1; then
  echo "fuzz: the build failed (log: $log)" >&2
  exit 1
fi

# A fast target stops at its run limit before its time is up.
runs=$((seconds * 100000))
failed=0
for target in data_model value_parser codec_decode json_writer hart_frame hart_ip; do
  corpus=$out/corpus/$target
  # The item names help the targets that read them; the HART and JSON targets read bytes.
  dictionary=(-dict=fuzz/item_names.dict)
  [[ $target == hart_* || $target == json_writer ]] && dictionary=()
  mkdir -p "$corpus"
  target_log=$out/$target.log
  if "$out/fuzz/${target}_fuzz" -max_total_time="$seconds" -runs="$runs" -timeout=25 \
       "${dictionary[@]}" -artifact_prefix="$out/findings/$target-" \
       "$corpus" "fuzz/corpus/$target" >"$target_log" 2>&1; then
    done_line=$(grep -E '^Done [0-9]+ runs' "$target_log" | tail -1)
    executions=$(sed -E 's/^Done ([0-9]+) runs in ([0-9]+) second.*/\1/' <<<"$done_line")
    took=$(sed -E 's/^Done ([0-9]+) runs in ([0-9]+) second.*/\2/' <<<"$done_line")
    echo "fuzz $target: $executions executions in ${took}s ($((executions / (took > 0 ? took : 1))) exec/s), no finding"
  else
    finding=$(grep -oE "Test unit written to [^ ]+" "$target_log" | tail -1 | sed 's/Test unit written to //')
    echo "fuzz $target: FINDING ${finding:-(no input written)}; see $target_log" >&2
    failed=1
  fi
done
exit "$failed"
