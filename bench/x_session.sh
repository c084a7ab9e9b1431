# Shared by the benches that drive the real application: sourced, not run.
# Needs `folder` and `display` set. Starts Xvfb with openbox on `display`, stops everything
# started here on exit, and gives `app_env` (the fixture home's environment for the
# application, home at "$folder/home") and `main_window` (the main window's id, when shown).

for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb openbox xdotool)" >&2; exit 1; }
done

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

start_x_session() {
  if [ -e "/tmp/.X11-unix/X${display#:}" ]; then
    echo "display $display is taken; stop its server first" >&2
    exit 1
  fi
  Xvfb "$display" -screen 0 1440x900x24 >"$folder/xvfb.log" 2>&1 &
  pids+=($!)
  export DISPLAY="$display"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  openbox >"$folder/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1
  mkdir -p "$folder/runtime"
  chmod 700 "$folder/runtime"
  # The first-run guide counts as done, so the session starts on the overview.
  if [ ! -e "$folder/home/config/Corvane/defaults.json" ]; then
    mkdir -p "$folder/home/config/Corvane"
    echo '{"onboarding.completed": true}' >"$folder/home/config/Corvane/defaults.json"
  fi
}

app_env=(env -u DBUS_SESSION_BUS_ADDRESS CORVANE_FIXTURE_HOME="$folder/home" HOME="$folder/home"
         XDG_DATA_HOME="$folder/home/share" XDG_CONFIG_HOME="$folder/home/config"
         XDG_CACHE_HOME="$folder/home/.cache" XDG_RUNTIME_DIR="$folder/runtime")

main_window() { xdotool search --onlyvisible --name '^Corvane$' 2>/dev/null | head -1 || true; }
