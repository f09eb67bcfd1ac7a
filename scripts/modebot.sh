#!/usr/bin/env bash
# The games of the mode bot by hand: every mode played with the real kinds for up to 10,000 frames
# (or PELLDRIFT_BOT_FRAMES, for longer games), in the build given (default build/; build-sanitize
# for the sanitizer build). Further arguments go to the test program (--gtest_filter=*maze*).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${PELLDRIFT_BUILD_DIR:-$here/build}}"
export PELLDRIFT_BOT_FRAMES="${PELLDRIFT_BOT_FRAMES:-10000}"
export PELLDRIFT_NO_DIALOGS=1 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
export PELLDRIFT_BIN="$build/bin" PELLDRIFT_TEST_DATA="$build/testdata" PELLDRIFT_TEST_PLUGINS="$build/testplugins"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$build/tests/unit_modebot" "${@:2}"
