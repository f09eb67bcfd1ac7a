#!/usr/bin/env bash
# Peak resident memory of the idle game (main menu) over a few seconds, at a window size, with the
# glow on (1, the default) or off (0): run by hand, e.g. `scripts/idle_rss.sh build/bin 1360 1020 5 0`.
# Prints VmHWM in kB.
set -euo pipefail
bin="$(cd "${1:-build/bin}" && pwd)"
w="${2:-1360}" h="${3:-1020}" seconds="${4:-5}" glow="${5:-1}"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Brasswick/Pell Drift"
# The game's settings of the current version, so that the start-up's upgrade of older files leaves
# them as written: without "ver" it would put every setting it upgrades, the glow among them, back
# to its default.
printf '[pelldrift_video]\ninit = 1\nwidth = %s\nheight = %s\nfullscreen = 0\nquality = 2\n\n' "$w" "$h" \
  >"$home/Brasswick/Pell Drift/pelldrift.ini"
printf '[pelldrift]\nver = 6\ngrid_mode = 1\nmusicvol = 50\nsoundvol = 50\nsplash = 2\nglow = %s\n' "$glow" \
  >>"$home/Brasswick/Pell Drift/pelldrift.ini"
export XDG_DATA_HOME="$home" PELLDRIFT_NO_DIALOGS=1 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
run='"$0" & pid=$!; sleep "$1"; grep -E "VmHWM" /proc/$pid/status; kill -KILL $pid; wait $pid 2>/dev/null || true'
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s '-screen 0 1600x1200x24 -nolisten tcp' bash -c "$run" "$bin/pelldrift" "$seconds"
else
  bash -c "$run" "$bin/pelldrift" "$seconds"
fi
