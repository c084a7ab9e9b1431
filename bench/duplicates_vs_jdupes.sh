#!/usr/bin/env bash
# Compares the duplicate scanner with jdupes and rmlint on one generated tree, warm cache.
#   bench/duplicates_vs_jdupes.sh [--rounds R] [--threads N] [--all-sizes] [--regenerate]
#
# The tree (about 20,000 files, about 2 GB in the files of 1 MiB or more, a third of all
# files copies, pairs that share size and first 64 KiB but differ later, hard links, nested
# folders) is built once under /tmp/corvane-bench-dupes/tree.
#
# Fairness: every tool looks at files of 1 MiB or more only (ours: --min 1048576; jdupes:
# -X size+=:1MiB; rmlint: --size 1MB, which rmlint reads as 1024²); with --all-sizes at every
# file of one byte or more (ours: --min 1; jdupes without a size filter, which leaves empty
# files out as well; rmlint: --size 1). The tree holds no hidden
# entries, which rmlint skips and jdupes does not. Hard links: ours merges the names of one
# file into one entry; jdupes by default never matches two names of one file with each
# other; rmlint runs with -L (one name per hard-linked file). The groups are compared as
# sets of distinct files (device:inode), so the tools agree whichever name they print.
# jdupes confirms every match byte by byte by default; the -Q run (hashes only) is timed
# as well. Each tool runs R rounds after a warm-up read of the whole tree; the best round
# counts.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${CORVANE_BUILD_DIR:-build}"
base=/tmp/corvane-bench-dupes
tree="$base/tree"
rounds=3
threads=0
regenerate=0
min_bytes=1048576
jdupes_size=(-X size+=:1MiB)
rmlint_size=1MB
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --regenerate) regenerate=1; shift ;;
    --all-sizes) min_bytes=1; jdupes_size=(); rmlint_size=1; shift ;;
    *) echo "usage: $0 [--rounds R] [--threads N] [--all-sizes] [--regenerate]" >&2; exit 2 ;;
  esac
done

missing=()
for tool in jdupes rmlint; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get install -y "${missing[@]}" >/dev/null
  elif command -v sudo >/dev/null; then
    sudo apt-get install -y "${missing[@]}" >/dev/null
  else
    echo "needs ${missing[*]} (apt-get install ${missing[*]})" >&2
    exit 1
  fi
fi

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${CORVANE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
cmake --build "$build_dir" --target duplicates_bench >/dev/null 2>&1 || cmake --build "$build_dir" --target duplicates_bench
bench="$build_dir/bench/duplicates_bench"

# The tree is ours only when it carries the marker written after generating it; anything
# else of that name is refused, never deleted.
marker="$tree/.corvane-bench-tree"
if [ -e "$base" ] && [ ! -f "$base/.corvane-bench-base" ]; then
  echo "$base exists but was not made by this benchmark; refusing to use it" >&2
  exit 1
fi
mkdir -p "$base"
touch "$base/.corvane-bench-base"
if [ "$regenerate" -eq 1 ] && [ -f "$marker" ]; then
  rm -rf "$tree"
fi
if [ -e "$tree" ] && [ ! -f "$marker" ]; then
  echo "$tree exists but was not made by this benchmark; refusing to use it" >&2
  exit 1
fi
if [ ! -e "$tree" ]; then
  "$bench" --generate "$tree" --files 20000 --megabytes 2048
  : >"$marker"
fi

echo "tree: $(find "$tree" -type f | wc -l) files, $(du -sh "$tree" | cut -f1), $(find "$tree" -type f -size +1023k | wc -l) of 1 MiB or more"
find "$tree" -type f -exec cat {} + >/dev/null # warm the page cache

now() { date +%s.%N; }

# best_of NAME OUTPUT COMMAND...: runs the command `rounds` times, keeps the last output,
# records the best wall-clock time in seconds.
declare -A best
best_of() {
  local name="$1" output="$2"
  shift 2
  local round start end elapsed
  for ((round = 0; round < rounds; round++)); do
    start=$(now)
    "$@" >"$output" 2>/dev/null
    end=$(now)
    elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    if [ -z "${best[$name]:-}" ] || awk -v e="$elapsed" -v b="${best[$name]}" 'BEGIN { exit !(e < b) }'; then
      best[$name]=$elapsed
    fi
  done
}

# The duplicate stage against jdupes like for like: a warm-up of both right before each pair,
# then the two in turn; the medians of the per-pair ratios of wall-clock and of CPU time (user
# and system) are quoted with the goal beside them.
goal=0.25
[ "$min_bytes" -ge 1048576 ] || goal=0.3
TIMEFORMAT='%R %U %S'
# timed OUTPUT COMMAND...: runs the command with its output in OUTPUT, prints "wall cpu" seconds.
timed() {
  local output="$1" real user sys
  shift
  read -r real user sys < <({ time "$@" >"$output" 2>/dev/null; } 2>&1)
  awk -v r="$real" -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f %.3f\n", r, u + s }'
}
ratios=()
cpu_ratios=()
for ((round = 0; round < rounds; round++)); do
  "$bench" "$tree" --min "$min_bytes" --threads "$threads" >/dev/null 2>&1
  jdupes -r -q "${jdupes_size[@]}" "$tree" >/dev/null 2>&1
  read -r ours_t ours_cpu < <(timed "$base/ours.log" "$bench" "$tree" --min "$min_bytes" --threads "$threads" --groups-out "$base/ours.txt")
  read -r jd_t jd_cpu < <(timed "$base/jdupes.txt" jdupes -r -q "${jdupes_size[@]}" "$tree")
  ratios+=("$(awk -v o="$ours_t" -v j="$jd_t" 'BEGIN { printf "%.3f", o / j }')")
  cpu_ratios+=("$(awk -v o="$ours_cpu" -v j="$jd_cpu" 'BEGIN { printf "%.3f", o / j }')")
  echo "pair $round: ours ${ours_t}s (cpu ${ours_cpu}s) jdupes ${jd_t}s (cpu ${jd_cpu}s) ratio ${ratios[-1]} cpu ratio ${cpu_ratios[-1]}"
done
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ratio=$(printf '%s\n' "${ratios[@]}" | median)
cpu_ratio=$(printf '%s\n' "${cpu_ratios[@]}" | median)
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "met" : "not met") }'; }
echo "ours/jdupes median ratio: $ratio (goal <= $goal, $(verdict "$ratio" "$goal")) (files of $min_bytes bytes or more; threads ${threads/#0/$(nproc) (max 8)}, load $(cut -d' ' -f1-3 /proc/loadavg))"
echo "ours/jdupes median cpu ratio: $cpu_ratio (goal <= 1, $(verdict "$cpu_ratio" 1))"
best_of ours "$base/ours.log" "$bench" "$tree" --min "$min_bytes" --threads "$threads" --groups-out "$base/ours.txt"
best_of jdupes "$base/jdupes.txt" jdupes -r -q "${jdupes_size[@]}" "$tree"
best_of jdupes-Q "$base/jdupes-Q.txt" jdupes -r -q -Q "${jdupes_size[@]}" "$tree"
cd "$base" # whatever rmlint leaves behind stays here
best_of rmlint "$base/rmlint.log" rmlint -T df --size "$rmlint_size" -L -o "fdupes:$base/rmlint.txt" "$tree"
cd - >/dev/null

echo
sed 's/^/ours: /' "$base/ours.log"
echo
printf "%-10s %8s %8s\n" tool seconds "×ours"
for name in ours jdupes jdupes-Q rmlint; do
  printf "%-10s %8s %8s\n" "$name" "${best[$name]}" \
    "$(awk -v t="${best[$name]}" -v o="${best[ours]}" 'BEGIN { printf "%.2f", t / o }')"
done

echo
for name in ours jdupes rmlint; do
  "$bench" --normalize "$base/$name.txt" --min "$min_bytes" >"$base/$name.groups"
done
status=0
for name in jdupes rmlint; do
  if cmp -s "$base/ours.groups" "$base/$name.groups"; then
    echo "groups agree with $name: $(wc -l <"$base/ours.groups") groups"
  else
    echo "groups differ from $name (ours $(wc -l <"$base/ours.groups"), $name $(wc -l <"$base/$name.groups")):"
    diff "$base/ours.groups" "$base/$name.groups" | head -20
    status=1
  fi
done
exit $status
