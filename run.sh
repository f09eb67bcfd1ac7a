#!/usr/bin/env bash
# Installs what is missing (Debian), builds the game and starts it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh" run
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build" -j"$(nproc)"
exec "$here/build/bin/pelldrift" "$@"
