#!/usr/bin/env bash
# Builds scan_home and times the junk scan with the shipped rule table against `du -s` over
# the same cache folders, in one run, on two homes it generates once: a cache home of about
# 100,000 files and a small fixture home of about 217. The small home is then scanned again
# with 100 and with 1,000 extra sleeping processes of the user, which the bench starts and
# ends itself. Every row prints the median ratio with its goal beside it: the scan as the
# application runs it (its own clock), and in brackets the scan_home process as a whole.
#   bench/scan_vs_du.sh [home] [--files N] [--rounds R] [--small-home DIR] [--small-files N]
#                       [--extra N[,N…]]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${CORVANE_BUILD_DIR:-build}"
home=/tmp/corvane-bench-home
files=100000
small_home=/tmp/corvane-bench-home-small
small_files=217
extra_counts=100,1000
rounds=5
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --small-home) small_home="$2"; shift 2 ;;
    --small-files) small_files="$2"; shift 2 ;;
    --extra) extra_counts="$2"; shift 2 ;;
    *) home="$1"; shift ;;
  esac
done
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${CORVANE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
cmake --build "$build_dir" --target scan_home >/dev/null
scan_home_bin="$build_dir/bench/scan_home"
scan_home() { "$scan_home_bin" "$@" --rules "$PWD/Resources/Rules.json"; }

now() { date +%s%N; }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ms() { awk -v t="$1" 'BEGIN { printf "%.1f ms", t / 1000 }'; }
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "met" : "NOT met") }'; }

# The sleeping processes this bench started; only these are ever ended.
sleepers=()
end_sleepers() {
  if [ ${#sleepers[@]} -gt 0 ]; then
    kill "${sleepers[@]}" 2>/dev/null || true
    wait "${sleepers[@]}" 2>/dev/null || true
  fi
  sleepers=()
}
trap end_sleepers EXIT
start_sleepers() {
  local i
  for i in $(seq "$1"); do
    sleep 3600 &
    sleepers+=("$!")
  done
  sleep 0.5
}

# times HOME: scans HOME and `du -s` over its cache folders in alternating pairs, a warm-up
# of both right before each pair; sets scan_us, du_us (medians), ratio (median of the
# per-pair ratios of the scan process), inner_ratio (the same for the scan itself, as the
# application runs it, without the bench process's start), scan_line, du_out.
times() {
  local target="$1"
  local folders=("$target/Library/Caches" "$target/Library/Logs" "$target/Library/Application Support" \
                 "$target/.cache" "$target/.npm" "$target/.cargo" "$target/.gradle")
  local scan_times=() du_times=() ratios=() inner_ratios=() start end s d inner
  for _ in $(seq "$rounds"); do
    scan_home "$target" >/dev/null
    du -s -B1 "${folders[@]}" >/dev/null
    start=$(now); scan_line=$(scan_home "$target" | tail -1); end=$(now)
    s=$(( (end - start) / 1000 ))
    start=$(now); du_out=$(du -s -B1 "${folders[@]}"); end=$(now)
    d=$(( (end - start) / 1000 ))
    scan_times+=("$s")
    du_times+=("$d")
    ratios+=("$(awk -v a="$s" -v b="$d" 'BEGIN { printf "%.3f", a / b }')")
    inner=$(printf '%s\n' "$scan_line" | sed 's/.*scan_seconds=//')
    inner_ratios+=("$(awk -v a="$inner" -v b="$d" 'BEGIN { printf "%.3f", a * 1e6 / b }')")
  done
  scan_us=$(printf '%s\n' "${scan_times[@]}" | median)
  du_us=$(printf '%s\n' "${du_times[@]}" | median)
  ratio=$(printf '%s\n' "${ratios[@]}" | median)
  inner_ratio=$(printf '%s\n' "${inner_ratios[@]}" | median)
  home_folders=("${folders[@]}")
}

report_home() {
  local target="$1"
  local du_bytes file_bytes file_count
  du_bytes=$(printf '%s\n' "$du_out" | awk '{ s += $1 } END { print s }')
  file_bytes=$(find "${home_folders[@]}" -type f -printf '%b\n' 2>/dev/null | awk '{ s += $1 * 512 } END { print s + 0 }')
  file_count=$(find "${home_folders[@]}" -type f 2>/dev/null | wc -l)
  echo "home:         $target ($file_count files, $file_bytes bytes allocated to files)"
  echo "scan_home:    $(ms "$scan_us") (process, median of $rounds)  $scan_line"
  echo "du -s -B1:    $(ms "$du_us") (process, median of $rounds)  bytes=$du_bytes (folders included)"
}

processes() { find /proc -maxdepth 1 -regex '/proc/[0-9]+' -user "$(id -u)" 2>/dev/null | wc -l; }

scan_home "$home" --generate "$files" >/dev/null
scan_home "$small_home" --generate "$small_files" >/dev/null

times "$home"
report_home "$home"
echo "rule scan, 100k-file cache home:  scan/du $inner_ratio   goal <= 0.25   $(verdict "$inner_ratio" 0.25)   (scan process/du $ratio)"
echo

times "$small_home"
report_home "$small_home"
# The fixed cost the extra processes add, from the scan's own clock (fastest of the rounds).
inproc_us() { scan_home "$1" --rounds "$rounds" | tail -1 | sed 's/.*scan_seconds=//' | awk '{ printf "%d", $1 * 1e6 }'; }
base_us=$(inproc_us "$small_home")
echo "rule scan, small fixture home:    scan/du $inner_ratio   goal <= 2   $(verdict "$inner_ratio" 2)   (scan process/du $ratio; $(processes) processes of the user)"
IFS=',' read -r -a extras <<<"$extra_counts"
for extra in "${extras[@]}"; do
  start_sleepers "$extra"
  times "$small_home"
  with_us=$(inproc_us "$small_home")
  end_sleepers
  without_us=$(inproc_us "$small_home")
  added=$(( with_us - (base_us < without_us ? base_us : without_us) ))
  line="  with $extra extra sleeping processes: scan/du $inner_ratio (scan process $(ms "$scan_us"), du $(ms "$du_us")); in-process scan $(ms "$with_us") against $(ms "$without_us") without, added $(ms "$added")"
  if [ "$extra" -ge 1000 ]; then
    line="$line   goal <= 20 ms per 1,000   $(verdict "$(( added * 1000 / extra ))" 20000)"
  fi
  echo "$line"
done
echo "(walk threads: processor count, at most 8; load $(cut -d' ' -f1-3 /proc/loadavg))"
