#!/usr/bin/env bash
# Builds scan_home, generates a home with about 100,000 cache files (once), then times the
# junk scan with the shipped rule table against `du -s` over the same cache folders, in one
# run, and prints the ratio.
#   bench/scan_vs_du.sh [home] [--files N] [--rounds R]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${CORVANE_BUILD_DIR:-build}"
home=/tmp/corvane-bench-home
files=100000
rounds=5
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    *) home="$1"; shift ;;
  esac
done
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${CORVANE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
cmake --build "$build_dir" --target scan_home >/dev/null
scan_home_bin="$build_dir/bench/scan_home"
scan_home() { "$scan_home_bin" "$@" --rules "$PWD/Resources/Rules.json"; }

scan_home "$home" --generate "$files" >/dev/null

# The folders the generated caches live in.
folders=("$home/Library/Caches" "$home/Library/Logs" "$home/Library/Application Support" \
         "$home/.cache" "$home/.npm" "$home/.cargo" "$home/.gradle")

now() { date +%s%N; }
best() { sort -n | head -1; }

# A warm-up of both right before each pair, then the two in turn; the median of the
# per-pair ratios is quoted with the load at the time.
scan_times=()
du_times=()
ratios=()
for _ in $(seq "$rounds"); do
  scan_home "$home" >/dev/null
  du -s -B1 "${folders[@]}" >/dev/null
  start=$(now); scan_line=$(scan_home "$home" | tail -1); end=$(now)
  scan_us=$(( (end - start) / 1000 ))
  start=$(now); du_out=$(du -s -B1 "${folders[@]}"); end=$(now)
  du_us=$(( (end - start) / 1000 ))
  scan_times+=("$scan_us")
  du_times+=("$du_us")
  ratios+=("$(awk -v a="$scan_us" -v b="$du_us" 'BEGIN { printf "%.3f", a / b }')")
done
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
scan_us=$(printf '%s\n' "${scan_times[@]}" | median)
du_us=$(printf '%s\n' "${du_times[@]}" | median)
ratio=$(printf '%s\n' "${ratios[@]}" | median)
du_bytes=$(printf '%s\n' "$du_out" | awk '{ s += $1 } END { print s }')
file_bytes=$(find "${folders[@]}" -type f -printf '%b\n' | awk '{ s += $1 * 512 } END { print s }')
file_count=$(find "${folders[@]}" -type f | wc -l)

echo "home:         $home ($file_count files, $file_bytes bytes allocated to files)"
echo "scan_home:    $(awk -v t="$scan_us" 'BEGIN { printf "%.1f ms", t / 1000 }') (process, median of $rounds)  $scan_line"
echo "du -s -B1:    $(awk -v t="$du_us" 'BEGIN { printf "%.1f ms", t / 1000 }') (process, median of $rounds)  bytes=$du_bytes (folders included)"
echo "ratio scan/du: $ratio (median of per-pair ratios; walk threads: processor count, at most 8; load $(cut -d' ' -f1-3 /proc/loadavg))"
