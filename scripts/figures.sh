#!/usr/bin/env bash
# Measures the figures we track, for an earlier commit and for the work tree, side by side in
# one run on this machine: the stripped library and its sections, the full sweep against the
# null host and against the reference host, and ddhost's start-up for --help and describe --json.
#
#   scripts/figures.sh [BASE_REF]        # default: the previous commit, HEAD~1
#
# Both trees are built in Release into build/figures/{base,head} (ccache when present). Needs
# Debian's libbenchmark-dev, binutils and a checkout with BASE_REF; installs nothing itself.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
base_ref=${1:-HEAD~1}
# Named now: the tree may move on while the figures are taken.
base_rev=$(git rev-parse --short "$base_ref")
head_rev="$(git rev-parse --short HEAD)$(git diff --quiet HEAD || echo ' + changes')"
out=build/figures
mkdir -p "$out"
log=$out/build.log
: >"$log"

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$root
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

base_src=$out/base-src
rm -rf "$base_src"
git worktree prune
git worktree add --detach -q "$base_src" "$base_ref"
trap 'git -C "$root" worktree remove --force "$base_src" >/dev/null 2>&1 || true' EXIT

build() {  # SOURCE BUILD_DIR
  echo "building $1 ($(git -C "$1" rev-parse --short HEAD)) ..." >&2
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRA_BENCH=ON "${launcher[@]}" >>"$log" 2>&1
  cmake --build "$2" --target veltra_dd ddhost veltra_bench veltra_null_bench >>"$log" 2>&1 ||
    { echo "build failed; see $log" >&2; exit 1; }
}
build "$base_src" "$out/base"
build "$root" "$out/head"

# ---- library ----------------------------------------------------------------------------

library() {  # BUILD_DIR -> "stripped text rodata data.rel.ro data rela.dyn relocations exports"
  local so=$1/component/libveltra_dd.so stripped=$1/libveltra_dd.stripped.so
  strip -o "$stripped" "$so"
  local size
  size=$(stat -c %s "$stripped")
  local sections
  sections=$(size -A "$so" | awk '
    $1==".text"{t=$2} $1==".rodata"{r=$2} $1==".data.rel.ro"{rr=$2} $1==".data"{d=$2} $1==".rela.dyn"{rd=$2}
    END{printf "%d %d %d %d %d", t, r, rr, d, rd}')
  local relocations exports
  relocations=$(readelf -rW "$so" | grep -c '^[0-9a-f]\{8,\}' || true)
  exports=$(nm -D --defined-only "$so" | wc -l)
  echo "$size $sections $relocations $exports"
}

# ---- sweeps -----------------------------------------------------------------------------

bench_us() {  # PROGRAM FILTER -> microseconds per iteration, the median of 5 repetitions
  "$1" --benchmark_filter="^$2\$" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_time_unit=us --benchmark_format=csv 2>/dev/null |
    awk -F, -v name="\"$2_median\"" '$1==name{printf "%.0f", $4}'
}

# ---- whole-process times ----------------------------------------------------------------

median_ms() {  # RUNS COMMAND... -> the median wall time in milliseconds
  local runs=$1; shift
  local times=()
  "$@" >/dev/null 2>&1 || true
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END{printf "%.1f", a[int((NR+1)/2)]/1000}'
}

declare -A fig
for side in base head; do
  dir=$out/$side
  read -r fig[$side.size] fig[$side.text] fig[$side.rodata] fig[$side.relro] fig[$side.data] \
    fig[$side.reladyn] fig[$side.relocations] fig[$side.exports] < <(library "$dir")
  echo "timing $side ..." >&2
  fig[$side.null]=$(bench_us "$dir/bench/veltra_null_bench" SweepAgainstNullHost)
  fig[$side.floor]=$(bench_us "$dir/bench/veltra_null_bench" NullHostOwnCost)
  fig[$side.refhost]=$(bench_us "$dir/bench/veltra_bench" SweepAgainstReferenceHost)
  fig[$side.help]=$(median_ms 30 "$dir/tools/ddhost/ddhost" --help)
  fig[$side.describe]=$(median_ms 30 "$dir/tools/ddhost/ddhost" describe --json)
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{if (b > 0) printf "%.2f", a / b; else printf "-"}'; }

row() {  # LABEL BASE HEAD
  printf '| %-44s | %12s | %12s |\n' "$1" "$2" "$3"
}

echo
echo "base $base_rev, head $head_rev, $(nproc) cores"
echo
row "figure" "base" "head"
row "---" "---:" "---:"
row "libveltra_dd.so stripped (bytes)" "${fig[base.size]}" "${fig[head.size]}"
row ".text" "${fig[base.text]}" "${fig[head.text]}"
row ".rodata" "${fig[base.rodata]}" "${fig[head.rodata]}"
row ".data.rel.ro" "${fig[base.relro]}" "${fig[head.relro]}"
row ".data" "${fig[base.data]}" "${fig[head.data]}"
row ".rela.dyn" "${fig[base.reladyn]}" "${fig[head.reladyn]}"
row "load-time relocations" "${fig[base.relocations]}" "${fig[head.relocations]}"
row "defined dynamic symbols" "${fig[base.exports]}" "${fig[head.exports]}"
row "sweep against the null host (us)" "${fig[base.null]}" "${fig[head.null]}"
row "the null host's own cost (us)" "${fig[base.floor]}" "${fig[head.floor]}"
row "ratio sweep / null host" "$(ratio "${fig[base.null]}" "${fig[base.floor]}")" \
  "$(ratio "${fig[head.null]}" "${fig[head.floor]}")"
row "sweep against the reference host (us)" "${fig[base.refhost]}" "${fig[head.refhost]}"
row "ddhost --help (ms, median of 30)" "${fig[base.help]}" "${fig[head.help]}"
row "ddhost describe --json (ms, median of 30)" "${fig[base.describe]}" "${fig[head.describe]}"
row "ratio describe --json / --help" "$(ratio "${fig[base.describe]}" "${fig[base.help]}")" \
  "$(ratio "${fig[head.describe]}" "${fig[head.help]}")"
