#!/usr/bin/env bash
# Time from launch to the main window's first frame, offscreen and on an X server (Xvfb with
# openbox), and the resident size two seconds after that frame, against the goals; beside it the
# same for a bare Qt Quick Controls window (bench/bare_window.cpp, built here), and the ratio.
#   bench/first_frame.sh [--runs N] [--binary PATH] [--against PATH] [--bare PATH] [--display :N] [--folder DIR] [--offscreen-only]
# --against PATH also times another build of the application (an older one, say), each of its
# launches beside the same launch of the first, and prints its medians beside.
# The bare window (an ApplicationWindow of 1440 x 900 with a label, a button and a list of 30
# rows, loaded by QQmlApplicationEngine::loadData with the same Qt, compile flags and scene
# graph backend) is launched beside each launch of the application, in the same fixture
# environment; the goal is a first frame at most 1.5 times its own. The order of the builds
# turns from run to run: a launch right after another one's end starts on a warmer machine than
# one after the other platform's X client went away.
# The application runs on a fixture home under the bench's own folder; the first frame is the
# scene graph's "frame rendered" line (qt.scenegraph.time.renderloop), taken when it arrives,
# so the time includes loading the libraries, the QML and everything the frame waits for.
# Runs alternate between the two platforms; medians are quoted. The process's CPU time up to
# that frame (user and system, /proc/PID/stat) is printed beside it: on a busy machine it moves
# far less than the wall-clock time.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${CORVANE_BUILD_DIR:-build}"
binary="$build_dir/bin/Corvane"
folder=/tmp/corvane-first-frame
runs=5
display=:53
offscreen_only=0
against=""
bare=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --against) against="$2"; shift 2 ;;
    --bare) bare="$2"; shift 2 ;;
    --display) display="$2"; shift 2 ;;
    --folder) folder="$2"; shift 2 ;;
    --offscreen-only) offscreen_only=1; shift ;;
    *) echo "usage: $0 [--runs N] [--binary PATH] [--against PATH] [--bare PATH] [--display :N] [--folder DIR] [--offscreen-only]" >&2; exit 2 ;;
  esac
done
[ -x "$binary" ] || { echo "no application at $binary (build the Corvane target)" >&2; exit 1; }
[ -z "$against" ] || [ -x "$against" ] || { echo "no application at $against" >&2; exit 1; }
if [ -z "$bare" ]; then
  bare="$build_dir/bench/bare_window"
  cmake --build "$build_dir" --target bare_window >/dev/null || { echo "could not build bare_window" >&2; exit 1; }
fi
[ -x "$bare" ] || { echo "no bare window at $bare" >&2; exit 1; }
mkdir -p "$folder/home"
if [ "$offscreen_only" = 1 ]; then
  pids=()
  trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
  mkdir -p "$folder/runtime" "$folder/home/config/Corvane"
  chmod 700 "$folder/runtime"
  [ -e "$folder/home/config/Corvane/defaults.json" ] ||
    echo '{"onboarding.completed": true}' >"$folder/home/config/Corvane/defaults.json"
  app_env=(env -u DBUS_SESSION_BUS_ADDRESS CORVANE_FIXTURE_HOME="$folder/home" HOME="$folder/home"
           XDG_DATA_HOME="$folder/home/share" XDG_CONFIG_HOME="$folder/home/config"
           XDG_CACHE_HOME="$folder/home/.cache" XDG_RUNTIME_DIR="$folder/runtime")
else
  source bench/x_session.sh
  start_x_session
fi

fifo="$folder/stderr.fifo"
rm -f "$fifo"
mkfifo "$fifo"

# one_run PLATFORM BINARY: prints "milliseconds cpu-milliseconds rss-KiB breakdown" for one launch.
one_run() {
  local platform="$1" program="$2" line first="" app start rss cpu=0 breakdown=""
  start=$EPOCHREALTIME
  "${app_env[@]}" QT_QPA_PLATFORM="$platform" QT_LOGGING_RULES="qt.scenegraph.time.renderloop=true" \
    "$program" >/dev/null 2>"$fifo" &
  app=$!
  pids+=("$app")
  exec 3<"$fifo"
  while IFS= read -r -u 3 line; do
    case "$line" in
      *"Frame rendered"*)
        first=$EPOCHREALTIME
        cpu=$(awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); print int(($12 + $13) * 1000 / hz) }' "/proc/$app/stat")
        breakdown="${line##*renderloop in }"
        break ;;
    esac
  done
  # Keep draining its warnings while it settles.
  cat <&3 >/dev/null &
  local drain=$!
  exec 3<&-
  sleep 2
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app/status" 2>/dev/null || echo 0)
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  wait "$drain" 2>/dev/null || true
  [ -n "$first" ] || { echo "no frame from $program on $platform" >&2; exit 1; }
  awk -v a="$start" -v b="$first" -v c="$cpu" -v r="$rss" -v d="$breakdown" \
    'BEGIN { printf "%.0f %d %d %s\n", (b - a) * 1000, c, r, d }'
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

platforms=(offscreen)
[ "$offscreen_only" = 1 ] || platforms+=(xcb)
builds=(this)
[ -z "$against" ] || builds+=(against)
builds+=(bare)
declare -A times cpus rsses
for ((run = 0; run < runs; run++)); do
  # Each run starts the builds in another order, so that every build follows every other (and
  # the other platform's last launch, an X client's teardown) equally often.
  turn=$((run % ${#builds[@]}))
  order=("${builds[@]:turn}" "${builds[@]:0:turn}")
  for platform in "${platforms[@]}"; do
    for build in "${order[@]}"; do
      case "$build" in
        this) program=$binary ;;
        against) program=$against ;;
        bare) program=$bare ;;
      esac
      result=$(one_run "$platform" "$program")
      read -r ms cpu rss rest <<<"$result"
      times[$build.$platform]+="$ms "
      cpus[$build.$platform]+="$cpu "
      rsses[$build.$platform]+="$rss "
      label=$platform
      [ "$build" = this ] || label="$platform, $build"
      echo "run $run $label: first frame ${ms} ms (cpu ${cpu} ms), resident $((rss / 1024)) MiB (frame ${rest})"
    done
  done
done
echo
declare -A medians cpu_medians
for build in "${builds[@]}"; do
  case "$build" in
    against) echo "against $against:" ;;
    bare) echo "bare window $bare:" ;;
  esac
  for platform in "${platforms[@]}"; do
    ms=$(tr ' ' '\n' <<<"${times[$build.$platform]}" | grep . | median)
    cpu=$(tr ' ' '\n' <<<"${cpus[$build.$platform]}" | grep . | median)
    rss=$(tr ' ' '\n' <<<"${rsses[$build.$platform]}" | grep . | median)
    medians[$build.$platform]=$ms
    cpu_medians[$build.$platform]=$cpu
    if [ "$build" = bare ]; then
      printf "first frame, %-9s median %5d ms   (cpu %d ms)\n" "$platform" "$ms" "$cpu"
      printf "resident after start, %-9s %5d MiB\n" "$platform" "$((rss / 1024))"
      continue
    fi
    printf "first frame, %-9s median %5d ms   goal < 300 ms   %s   (cpu %d ms)\n" "$platform" "$ms" \
      "$([ "$ms" -lt 300 ] && echo met || echo "not met")" "$cpu"
    printf "resident after start, %-9s %5d MiB  goal < 120 MiB  %s\n" "$platform" "$((rss / 1024))" \
      "$([ "$rss" -lt $((120 * 1024)) ] && echo met || echo "not met")"
  done
done
echo
for build in "${builds[@]}"; do
  [ "$build" != bare ] || continue
  for platform in "${platforms[@]}"; do
    awk -v name="$build" -v p="$platform" -v a="${medians[$build.$platform]}" -v b="${medians[bare.$platform]}" \
      -v ca="${cpu_medians[$build.$platform]}" -v cb="${cpu_medians[bare.$platform]}" 'BEGIN {
        r = b > 0 ? a / b : 0; rc = cb > 0 ? ca / cb : 0
        printf "ratio to the bare window, %s, %-9s %.2fx (cpu %.2fx)   goal <= 1.5x   %s\n", name, p, r, rc,
          (r <= 1.5 ? "met" : "not met")
      }'
  done
done
echo "(load $(cut -d' ' -f1-3 /proc/loadavg), $runs runs each)"
