#!/usr/bin/env bash
# Instructions of a benchmark's measured part: runs it under callgrind, counting only between its
# marks, with the software rasteriser drawing in the measuring thread (callgrind counts no other),
# and prints the total. Run by hand, one benchmark at a time so that the total divides by the
# iterations the benchmark prints, e.g.
#   scripts/count_instructions.sh build/bench/glow_bench --benchmark_filter='BM_GlowPass/w:1360'
# The counts stay in callgrind.out.<benchmark> in the current folder, for callgrind_annotate.
set -euo pipefail
bench="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
out="$PWD/callgrind.out.$(basename "$bench")"
export LP_NUM_THREADS=0 LIBGL_ALWAYS_SOFTWARE=1 PELLDRIFT_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy
run=(valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" "$bench" --benchmark_min_time=0 "$@")
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s '-screen 0 1600x1200x24 -nolisten tcp' "${run[@]}"
else
  "${run[@]}"
fi
echo "instructions: $(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out")"
