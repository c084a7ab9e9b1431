#!/usr/bin/env bash
# Idle CPU of the application on the system status page: starts build/bin/Corvane on its own
# X server (Xvfb :53 with openbox) on an empty fixture home under its own folder, selects the
# monitor page through the sidebar, lets it settle, then reads the process's user and system
# time (/proc/PID/stat fields 14 and 15) once a second for a number of seconds and prints the
# share of one core it used, per second and over the whole run. The target is below 1.5 %.
#   bench/monitor_page_idle.sh [--seconds N] [--folder DIR] [--binary PATH] [--screenshot]
# --screenshot leaves the window's picture in the folder (needs ImageMagick's import).
# Needs Xvfb, openbox and xdotool: apt-get install xvfb openbox xdotool.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${CORVANE_BUILD_DIR:-build}"
binary="$build_dir/bin/Corvane"
folder=/tmp/corvane-monitor-idle
seconds=60
screenshot=0
display=:53
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --folder) folder="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --screenshot) screenshot=1; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
source bench/x_session.sh
[ -x "$binary" ] || { echo "no application at $binary (build the Corvane target)" >&2; exit 1; }

# An empty fixture home; only this folder's own home is ever replaced.
mkdir -p "$folder"
home="$folder/home"
rm -rf "$home"
mkdir -p "$home/share" "$home/config" "$home/.cache"

start_x_session

"${app_env[@]}" "$binary" >"$folder/app.log" 2>&1 &
app=$!
pids+=("$app")

for _ in $(seq 300); do [ -n "$(main_window)" ] && break; sleep 0.2; done
main=$(main_window)
[ -n "$main" ] || { echo "the main window did not appear; see $folder/app.log" >&2; exit 1; }
sleep 3

# The sidebar: a row of the list, up to the overview, then down to the monitor (the seventh row).
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool mousemove --window "$main" 60 260 click 1
sleep 0.3
for _ in $(seq 12); do xdotool key --clearmodifiers Up; done
sleep 0.5
for _ in $(seq 6); do xdotool key --clearmodifiers Down; sleep 0.3; done
# Away from the window's controls, so no hover effect keeps it drawing.
xdotool mousemove 1400 880
sleep 5
if [ "$screenshot" = 1 ] && command -v import >/dev/null; then
  import -window "$main" "$folder/monitor-page.png" || true
fi

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app/stat"; }
first=$(cpu_ticks)
previous=$first
start_ns=$(date +%s%N)
for i in $(seq "$seconds"); do
  sleep 1
  now=$(cpu_ticks)
  printf "%3d s  %5.2f %%\n" "$i" "$(awk -v d=$((now - previous)) -v t="$ticks" 'BEGIN { print 100 * d / t }')"
  previous=$now
done
end_ns=$(date +%s%N)
awk -v d=$((previous - first)) -v t="$ticks" -v ns=$((end_ns - start_ns)) \
  'BEGIN { printf "idle CPU on the monitor page: %.2f %% of one core over %.1f s (target < 1.5 %%)\n", 100 * d / t / (ns / 1e9), ns / 1e9 }'
