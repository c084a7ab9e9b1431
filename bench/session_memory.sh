#!/usr/bin/env bash
# Memory of the running application over a session: starts build/bin/Corvane on its own X
# server (Xvfb :52 with openbox) on a fixture home it creates under its own folder, reads the
# resident size (/proc/PID/status VmRSS) after start, starts a junk scan, visits the overview,
# results, duplicates and history pages, shows the scan rules page and scrolls it to its end,
# cleans the scan's safe items (confirmed by Return) and restores them all from the history
# page (confirmed by Return), then walks through every page of the sidebar and back
# to the overview, then stays idle on the monitor page, the overview and the menu-bar panel's
# page (its live preview samples too) for a while each,
# then switches through all seven skins in the settings window for a number of rounds,
# visiting the pages in each skin, and prints the start size and the growth of every step,
# with the goals beside them (under 120 MiB after start, under 150 MiB after a scan and after
# every page, under 150 MiB at every moment, within 2 MiB over 10 minutes on an idle page, no
# growth over the session; a round takes about a minute, so --rounds 30 is a half-hour session).
#   bench/session_memory.sh [--rounds N] [--idle SECONDS] [--pages] [--skin NAME] [--folder DIR] [--binary PATH] [--display :N] [--heaptrack]
# --skin starts the session in that skin (classic, the default, or one of the console skins:
# cyberpunk, eva, …); the clean and the restore run in it.
# "Every moment": a sampler reads VmRSS and RssAnon five times a second through the whole
# session, each sample marked with the step that was running; the peak sample is printed with
# its step and its time since start, beside the kernel's own peak (VmHWM), which also counts
# what rose and fell between two samples.
# --idle sets how long each idle page is watched (default 120 s; 600 for the full goal); the
# growth is also given as the rate over 10 minutes.
# --pages prints the size while each page of the first walk is shown.
# Sizes come with their anonymous part (heap and other private memory), the part of that in
# the main heap (which holds what the allocator keeps after frees), and the file-backed part
# (the program, libraries and fonts).
# --heaptrack runs the session under heaptrack and prints its summary (the file stays in
# the folder). Needs Xvfb, openbox and xdotool (and heaptrack for --heaptrack): apt-get
# install xvfb openbox xdotool heaptrack.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${CORVANE_BUILD_DIR:-build}"
binary="$build_dir/bin/Corvane"
folder=/tmp/corvane-session-memory
rounds=2
idle=120
heaptrack=0
pages=0
skin=classic
display=:52
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --idle) idle="$2"; shift 2 ;;
    --folder) folder="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --display) display="$2"; shift 2 ;;
    --heaptrack) heaptrack=1; shift ;;
    --pages) pages=1; shift ;;
    --skin) skin="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
source bench/x_session.sh
[ "$heaptrack" = 0 ] || command -v heaptrack >/dev/null || { echo "missing heaptrack" >&2; exit 1; }
[ -x "$binary" ] || { echo "no application at $binary (build the Corvane target)" >&2; exit 1; }

# The fixture home: a few hundred cache files for the scan to find. Only this folder's own
# home is ever replaced.
mkdir -p "$folder"
home="$folder/home"
rm -rf "$home"
mkdir -p "$home/share" "$home/config" "$home/.cache/thumbnails/large" "$home/.cache/pip/http" \
         "$home/Library/Caches/com.example.Editor" "$home/Library/Logs/Editor"
for i in $(seq 1 150); do
  head -c 20000 /dev/urandom > "$home/.cache/thumbnails/large/t$i.png"
  head -c 4000 /dev/urandom > "$home/.cache/pip/http/p$i"
  head -c 8000 /dev/urandom > "$home/Library/Caches/com.example.Editor/c$i"
done
for i in $(seq 1 20); do head -c 3000 /dev/urandom > "$home/Library/Logs/Editor/log$i.log"; done
# The first-run guide counts as done, so the session starts on the overview, in the chosen skin.
mkdir -p "$home/config/Corvane"
echo "{\"onboarding.completed\": true, \"settings.appSkin\": \"$skin\"}" >"$home/config/Corvane/defaults.json"

start_x_session

run=("${app_env[@]}")
if [ "$heaptrack" = 1 ]; then
  rm -f "$folder"/heaptrack.*
  "${run[@]}" heaptrack -o "$folder/heaptrack.corvane" "$binary" >"$folder/app.log" 2>&1 &
else
  "${run[@]}" "$binary" >"$folder/app.log" 2>&1 &
fi
launcher=$!
pids+=("$launcher")

# Slow under heaptrack on a busy machine: up to two minutes.
for _ in $(seq 600); do [ -n "$(main_window)" ] && break; sleep 0.2; done
main=$(main_window)
[ -n "$main" ] || { echo "the main window did not appear; see $folder/app.log" >&2; exit 1; }
# The application process itself (heaptrack starts it as a child).
app=$launcher
if [ "$heaptrack" = 1 ]; then
  app=$(pgrep -n -f "^$binary" || true)
  [ -n "$app" ] || app=$(xdotool getwindowpid "$main")
fi

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$app/status"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
heap_rss() { awk '/^[0-9a-f]+-[0-9a-f]+ / { h = ($6 == "[heap]") } h && /^Rss:/ { s += $2 } END { print s + 0 }' "/proc/$app/smaps"; }
parts() {
  awk -v h="$(heap_rss)" '/^RssAnon:/ { a = $2 } /^RssFile:/ { f = $2 }
    END { printf "(anon %.1f, heap %.1f, file %.1f)", a / 1024, h / 1024, f / 1024 }' "/proc/$app/status"
}
settle() { sleep "${1:-1}"; }

# The sampler: one line per fifth of a second (seconds since start, step, VmRSS, RssAnon in
# kB), the step being what `step` last wrote.
echo start >"$folder/step"
: >"$folder/samples"
sample_loop() {
  local began now
  began=$(cut -d' ' -f1 /proc/uptime)
  while [ -r "/proc/$app/status" ]; do
    now=$(cut -d' ' -f1 /proc/uptime)
    awk -v t="$(awk -v a="$began" -v b="$now" 'BEGIN { printf "%.1f", b - a }')" -v s="$(cat "$folder/step")" \
      '/^VmRSS:/ { r = $2 } /^RssAnon:/ { a = $2 } END { if (r) print t, s, r, a }' "/proc/$app/status" \
      >>"$folder/samples" 2>/dev/null || true
    sleep 0.2
  done
}
sample_loop &
sampler=$!
pids+=("$sampler")
# Replaced whole, so that the sampler never reads it half written.
step() { echo "$1" >"$folder/step.new" && mv "$folder/step.new" "$folder/step"; }

focus_main() { xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true; }
# A click on a row of the sidebar's list (系统状态 under classic, 邮件附件 under the console
# skins) gives the list the keys; then up to the overview.
focus_sidebar() {
  focus_main
  xdotool mousemove --window "$main" 60 272 click 1
  settle 0.3
  for _ in $(seq 20); do xdotool key --clearmodifiers Up; done
  settle 0.5
}
# The page `downs` rows below the overview.
show_page() {
  focus_sidebar
  for _ in $(seq "$1"); do xdotool key --clearmodifiers Down; done
}
# Overview, results, duplicates and history through the sidebar's arrow keys, then back.
visit_pages() {
  focus_main
  eval "$(xdotool getwindowgeometry --shell "$main")"
  # A row of the list in every skin's sidebar, then up to the overview.
  xdotool mousemove --window "$main" 60 260 click 1
  settle 0.3
  for _ in $(seq 8); do xdotool key --clearmodifiers Up; done
  settle 0.5
  for _ in 1 2 3; do xdotool key --clearmodifiers Down; settle 1; done
  for _ in 1 2 3; do xdotool key --clearmodifiers Up; settle 0.3; done
}

settle 4
step start
start=$(rss)
goal() { [ "$1" -lt $(($2 * 1024)) ] && echo "goal < $2 MiB met" || echo "goal < $2 MiB not met"; }
echo "start:             $(mib "$start") $(parts)  $(goal "$start" 120)"

# The scan: the scan control at the foot of the sidebar.
step scan
focus_main
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" 100 $((HEIGHT - 40)) click 1
settle 6
step "scan pages"
visit_pages
after_scan=$(rss)
echo "after scan, pages: $(mib "$after_scan") $(parts)  $(goal "$after_scan" 150)"

# The scan rules page (the twelfth row below the overview), shown and then scrolled to its
# end by the wheel over the page.
step "rules page"
show_page 12
settle 3
now=$(rss)
echo "rules page shown:  $(mib "$now") $(parts)  $(goal "$now" 150)"
step "rules scrolled"
xdotool mousemove --window "$main" 700 400
for _ in $(seq 60); do xdotool click 5; sleep 0.05; done
settle 2
now=$(rss)
echo "rules scrolled:    $(mib "$now") $(parts)  $(goal "$now" 150)"

# The clean: the results page, 只选安全项 and the clean button along its foot, confirmed by
# Return; the action bar lies alike under every skin.
# The size after a clean or restore, with how many items the Trash holds then.
trash_step() {
  now=$(rss)
  trashed=$(find "$home/share/Trash/files" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
  echo "$1 $(mib "$now") $(parts)  $(goal "$now" 150)  ($trashed items $2)"
}

step clean
show_page 1
settle 2
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" 280 $((HEIGHT - 34)) click 1
settle 1
xdotool mousemove --window "$main" $((WIDTH - 50)) $((HEIGHT - 34)) click 1
settle 2
xdotool key --clearmodifiers Return
settle 4
trash_step "after clean:      " "in the Trash"

# The restore: 恢复全部 at the history page's top right (below the status bar under the
# console skins), confirmed by Return.
step restore
show_page 3
settle 2
header_y=60
[ "$skin" = classic ] || header_y=97
xdotool mousemove --window "$main" $((WIDTH - 73)) "$header_y" click 1
settle 1.5
xdotool key --clearmodifiers Return
settle 4
trash_step "after restore:    " "left in the Trash"

# Every page once, in sidebar order, then back to the overview: what a page keeps after it is
# left shows here.
# The sidebar's rows, top to bottom.
page_names=(overview clean duplicates history mailAttachments trash monitor uninstaller updates extensions
            privacy skin rules spotlight timeMachine aiTools iphoneBackups menuBarPanel)
# With an argument other than 0 the size is printed while each page is shown.
walk_pages() {
  local show=${1:-0} row
  focus_sidebar
  for row in $(seq 17); do
    xdotool key --clearmodifiers Down
    settle 1.5
    [ "$show" = 0 ] || printf '  %-16s %s %s\n' "${page_names[$row]}" "$(mib "$(rss)")" "$(parts)"
  done
  for _ in $(seq 20); do xdotool key --clearmodifiers Up; done
  # The pages left are released once the selection rests for a second; the keys above are
  # still being handled when xdotool returns.
  settle 5
}
step "walk"
walk_pages "$pages"
after_walk=$(rss)
echo "after every page:  $(mib "$after_walk") $(parts)  $(goal "$after_walk" 150)"
step "second walk"
walk_pages
after_second_walk=$(rss)
echo "second walk:       $(mib "$after_second_walk") $(parts)  growth $(mib $((after_second_walk - after_walk)))"

# Idle on a page: the first reading after it settled, the last after `idle` seconds, the
# pointer away from the window's controls.
idle_on() {
  local name=$1 downs=$2 first last
  step "idle $name"
  focus_sidebar
  for _ in $(seq "$downs"); do xdotool key --clearmodifiers Down; settle 0.3; done
  xdotool mousemove 1400 880
  settle 20
  first=$(rss)
  settle "$idle"
  last=$(rss)
  awk -v n="$name" -v a="$first" -v b="$last" -v s="$idle" 'BEGIN {
    g = (b - a) / 1024; r = g * 600 / s
    printf "idle %-9s %4d s: %.1f -> %.1f MiB, growth %.2f MiB (%.2f MiB per 10 min)  goal within 2 MiB per 10 min %s\n",
      n, s, a / 1024, b / 1024, g, r, (r <= 2 ? "met" : "not met") }'
}
idle_on monitor 6
idle_on overview 0
idle_on panel 17

step settings
focus_main
xdotool key --clearmodifiers ctrl+comma
for _ in $(seq 300); do
  settings=$(xdotool search --onlyvisible --name '^设置$' 2>/dev/null | head -1 || true)
  [ -n "$settings" ] && break
  sleep 0.2
done
[ -n "${settings:-}" ] || { echo "the settings window did not open" >&2; exit 1; }
settle 1
previous=$(rss)
echo "settings open:     $(mib "$previous") $(parts)"
# Skin rows of the settings window: classic first, 63 px apart.
for round in $(seq "$rounds"); do
  step "round $round"
  for row in 1 2 3 4 5 6 0; do
    xdotool windowactivate --sync "$settings" >/dev/null 2>&1 || true
    xdotool mousemove --window "$settings" 120 $((65 + 63 * row)) click 1
    settle 1
    visit_pages
  done
  settle 2
  now=$(rss)
  echo "round $round (7 skins): $(mib "$now") $(parts)  growth $(mib $((now - previous)))"
  previous=$now
  [ "$round" != 1 ] || first_round=$now
done
echo "total growth:      $(mib $((previous - start)))"
# Growth is counted after the first round, which meets every skin once; up to 4 MiB of
# allocator slack is not counted as growth.
if [ "$rounds" -ge 2 ]; then
  growth=$((previous - first_round))
  echo "growth after round 1: $(mib "$growth")  goal: none ($([ "$growth" -le 4096 ] && echo met || echo "not met"))"
fi

# Every moment: the sampler's peak and the kernel's.
kill "$sampler" 2>/dev/null || true
wait "$sampler" 2>/dev/null || true
hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$app/status")
awk '$(NF - 1) > peak { peak = $(NF - 1); anon = $NF; at = $1; $1 = ""; $NF = ""; $(NF - 1) = ""; where = $0 }
     END { sub(/^ +/, "", where); sub(/ +$/, "", where)
           printf "peak sampled:      %.1f MiB (anon %.1f) during \"%s\", %.0f s after start (%d samples)\n",
                  peak / 1024, anon / 1024, where, at, NR }' "$folder/samples"
# The highest sample of every step, in the order the steps ran.
awk '{ r = $(NF - 1); $1 = ""; $NF = ""; $(NF - 1) = ""; s = $0; sub(/^ +/, "", s); sub(/ +$/, "", s)
       if (!(s in top)) order[++n] = s; if (r > top[s]) top[s] = r }
     END { for (i = 1; i <= n; i++) printf "  peak of %-16s %.1f MiB\n", order[i], top[order[i]] / 1024 }' "$folder/samples"
peak=$(awk '$(NF - 1) > p { p = $(NF - 1) } END { print p + 0 }' "$folder/samples")
echo "peak (VmHWM):      $(mib "$hwm")"
worst=$(( peak > hwm ? peak : hwm ))
echo "every moment:      $(mib "$worst")  $(goal "$worst" 150) at every moment"

if [ "$heaptrack" = 1 ]; then
  kill "$app" 2>/dev/null || true
  wait "$launcher" 2>/dev/null || true
  sleep 1
  file=$(ls -t "$folder"/heaptrack.corvane* 2>/dev/null | head -1)
  if [ -n "$file" ]; then
    echo "heaptrack: $file"
    heaptrack_print -f "$file" -p 1 -a 0 -T 0 -l 1 \
      -n 12 -s 3 2>/dev/null | sed -n '1,400p' > "$folder/heaptrack.txt" || true
    echo "summary: $folder/heaptrack.txt"
  fi
fi
