#!/usr/bin/env bash
# Fuzzes the settings format's round trip at length, by hand: libFuzzer when the build has it
# (clang present), else the seeded random driver of the unit tests.
#   scripts/fuzz-settings.sh [seconds (default 600)] [build folder (default build)]
# With libFuzzer the corpus grows in <build>/fuzz-corpus/settings and a failing input is left
# as crash-* in the current folder; the random driver prints the seed and the failing input.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
build="${2:-$here/build}"
fuzzer="$build/tests/fuzz_settings"
if [ -x "$fuzzer" ]; then
  mkdir -p "$build/fuzz-corpus/settings"
  exec "$fuzzer" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
    "$build/fuzz-corpus/settings" "$here/tests/fuzz/seeds"
fi
driver="$build/tests/unit_config"
if [ ! -x "$driver" ]; then
  echo "build the tests first: cmake -S $here -B $build -DPELLDRIFT_TESTS=ON && cmake --build $build" >&2
  exit 2
fi
PELLDRIFT_FUZZ_SECONDS="$seconds" PELLDRIFT_FUZZ_SEED="${PELLDRIFT_FUZZ_SEED:-$(date +%s)}" \
  exec "$driver" --gtest_filter=IniFormat.RandomFilesRoundTrip
