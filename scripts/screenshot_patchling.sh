#!/usr/bin/env bash
# Run by hand: the updater's window during a throttled download, under a virtual display, saved
# as a PNG (default build/patchling-window.png).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${PELLDRIFT_BUILD_DIR:-$here/build}"
out="${1:-$build/patchling-window.png}"
. "$here/scripts/nginx_local.sh"
work="$(mktemp -d)"
nginx_pid=
cleanup() { [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work/root/pelldrift/.game_linux/gfx/high"
head -c 3M /dev/urandom > "$work/root/pelldrift/.game_linux/gfx/high/player.png"
echo "$(md5sum < "$work/root/pelldrift/.game_linux/gfx/high/player.png" | cut -c1-32):./gfx/high/player.png" \
  > "$work/root/pelldrift/.game_linux/md5.txt"
nginx_start "$work/nginx" "$work/root" 1000000
patchling_install "$work" "$build"
export out work
xvfb-run -a -s '-screen 0 800x300x24 -nolisten tcp' bash -c '
  XDG_DATA_HOME="$work/user" LIBGL_ALWAYS_SOFTWARE=1 PELLDRIFT_NO_DIALOGS=1 "$work/install/patchling" &
  pid=$!
  sleep 1.6
  id=$(xdotool search --name "ride the glowing grid" | head -1)
  import -window "$id" "$out"
  wait $pid'
echo "saved $out"
