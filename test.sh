#!/usr/bin/env bash
# Installs what is missing (Debian), builds everything and runs every test, under a virtual
# display when there is none.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh" test
build="${PELLDRIFT_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLDRIFT_TESTS=ON
cmake --build "$build" -j"$(nproc)"

export PELLDRIFT_NO_DIALOGS=1 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
run_tests() {
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
}
if [ -z "${DISPLAY:-}" ]; then
  export -f run_tests
  export build
  exec xvfb-run -a -s '-screen 0 1600x1200x24 -nolisten tcp' bash -c 'run_tests "$@"' run_tests "$@"
fi
run_tests "$@"
