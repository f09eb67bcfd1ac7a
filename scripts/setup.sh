#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) the game needs; only
# what is missing, so a machine that has everything is left alone.
set -euo pipefail
mode="${1:-run}"
packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libbox2d-dev
          libgl-dev libvorbis-dev libx11-dev)
if [ "$mode" = test ]; then
  # nginx and curl are the peers of the updater's tests; nss_wrapper gives a test an account of its own;
  # evilwm is the window manager that full screen is tried under.
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri xdotool nginx curl
             libnss-wrapper evilwm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
