#!/usr/bin/env bash
# Installs what is missing (Debian), builds everything and runs every test, under a virtual
# display when there is none; then runs the unit tests again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (PELLDRIFT_SKIP_SANITIZE=1 skips that stage).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh" test
build="${PELLDRIFT_BUILD_DIR:-$here/build}"
jobs="$(nproc)"

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLDRIFT_TESTS=ON
cmake --build "$build" -j"$jobs"

export PELLDRIFT_NO_DIALOGS=1 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
display=()
if [ -z "${DISPLAY:-}" ]; then
  display=(xvfb-run -a -s '-screen 0 1600x1200x24 -nolisten tcp -noreset')
fi

"${display[@]}" ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"

if [ "${PELLDRIFT_SKIP_SANITIZE:-0}" != 1 ]; then
  asan="$build-sanitize"
  # -O1 as the sanitizers advise, and line tables only (-g1), which is all their reports read: the
  # tree compiles in half the time of -O2 -g.
  cmake -S "$here" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLDRIFT_SANITIZE=ON -DPELLDRIFT_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
  # Only what the unit tests need: the other groups do not run in this tree.
  cmake --build "$asan" -j"$jobs" --target unit_tests
  # The engine's libraries (SDL, Mesa) keep allocations for the life of the process: leaks are not
  # judged here, every other finding stops the run.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "${display[@]}" ctest --test-dir "$asan" --output-on-failure -j"$jobs" -L unit "$@"
fi
