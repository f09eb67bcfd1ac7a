#!/usr/bin/env bash
# Plays a long scripted soak of the test mode, by hand; the suite plays twenty thousand frames.
#   scripts/soak.sh [build folder (default build)] [frames (default 500000)]
# A sanitizer build (build-sanitize) is the one that finds the most.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
frames="${2:-500000}"
driver="$build/tests/unit_soak"
if [ ! -x "$driver" ]; then
  echo "build the tests first: cmake -S $here -B $build -DPELLDRIFT_TESTS=ON && cmake --build $build" >&2
  exit 2
fi
export PELLDRIFT_NO_DIALOGS=1 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
export PELLDRIFT_BIN="$build/bin" PELLDRIFT_TEST_DATA="$build/testdata" PELLDRIFT_TEST_PLUGINS="$build/testplugins"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
PELLDRIFT_SOAK_FRAMES="$frames" exec "$driver" --gtest_filter=Soak.ALongRunStaysSound
