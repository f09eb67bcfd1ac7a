#!/usr/bin/env bash
# The updater's fuzz drivers under clang's libFuzzer (with ASan and UBSan).
#   fuzz_patchling.sh [SECONDS]   builds both drivers and runs each for SECONDS (default 600)
#   fuzz_patchling.sh --build     only builds them (the build tree does this at build time)
# With PELLDRIFT_FUZZ_BUILT=1 a run uses the drivers already built. Drivers and findings live in
# $PELLDRIFT_FUZZ_DIR/<target>/. Exits 77 (skipped) where clang or its fuzzer runtime is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
mode=run
if [ "${1:-}" = --build ]; then mode=build; shift; fi
seconds="${1:-600}"
out="${PELLDRIFT_FUZZ_DIR:-$here/build/fuzz}"
cxx="${CLANGXX:-clang++}"
targets=(list response)
mkdir -p "$out"

build() {
  command -v "$cxx" >/dev/null || { echo "no $cxx: skipped"; exit 77; }
  if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
       "$cxx" -x c++ -fsanitize=fuzzer - -o "$out/probe" 2>/dev/null; then
    echo "no libFuzzer runtime for $cxx: skipped"; exit 77
  fi
  local flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
               -I"$here/src" -I"$here/tests" $(pkg-config --cflags sdl2))
  local sources=("$here"/src/patchling/{md5,list,http,gui,settings,update}.cpp "$here"/src/shared/*.cpp)
  local libs=($(pkg-config --libs sdl2) -lOpenGL -lpthread)
  # The updater's sources are compiled once and linked into both drivers.
  local objects=() source object
  mkdir -p "$out/obj"
  for source in "${sources[@]}"; do
    object="$out/obj/$(basename "${source%.cpp}").o"
    "$cxx" "${flags[@]}" -c "$source" -o "$object"
    objects+=("$object")
  done
  local target
  for target in "${targets[@]}"; do
    mkdir -p "$out/$target"
    "$cxx" "${flags[@]}" "$here/tests/fuzz/${target}_fuzz.cpp" "${objects[@]}" "${libs[@]}" -o "$out/$target/fuzz.part"
    mv "$out/$target/fuzz.part" "$out/$target/fuzz"
  done
}

if [ "$mode" = build ]; then build; exit 0; fi
if [ "${PELLDRIFT_FUZZ_BUILT:-0}" = 1 ]; then
  for target in "${targets[@]}"; do
    [ -x "$out/$target/fuzz" ] || { echo "$out/$target/fuzz was not built"; exit 1; }
  done
else
  build
fi

seed() { mkdir -p "$out/$1/corpus"; printf '%b' "$3" > "$out/$1/corpus/$2"; }
seed list a 'd41d8cd98f00b204e9800998ecf8427e:./pelldrift\n0:./old\r\n'
seed list b '0:./a/../../b\n0:.//c\n:./x\n0:\ngarbage\n0:./h:i\n'
seed response a '\x05\x03HTTP/1.1 200 OK\r\nContent-Length: 5\r\nETag: "x"\r\n\r\nhello'
seed response b '\x11\x07HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 6-10/11\r\n\r\nworld'
seed response c '\x01\x00HTTP/1.1 416 Range Not Satisfiable\r\nbroken\r\n: x\r\n\r\n'
status=0
for target in "${targets[@]}"; do
  echo "== $target: ${seconds}s"
  # -max_len: the response's headers cap is 32 KiB; inputs a little past it reach that branch.
  if ! (cd "$out/$target" && ASAN_OPTIONS=detect_leaks=0 ./fuzz -max_total_time="$seconds" -max_len=40000 \
          -print_final_stats=1 corpus 2>&1 | grep -E "stat::number_of_executed_units|stat::peak_rss|ERROR|SUMMARY|Test unit written|Done "); then
    :
  fi
  if ls "$out/$target"/crash-* "$out/$target"/leak-* "$out/$target"/timeout-* >/dev/null 2>&1; then
    echo "findings in $out/$target"; status=1
  fi
done
exit $status
