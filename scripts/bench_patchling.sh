#!/usr/bin/env bash
# Run by hand: the updater against curl on the same nginx (a 200 MB file over loopback), and its
# MD5 of a 1 GB file against md5sum. Needs a build with benchmarks (build/bench/patchling_bench).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${PELLDRIFT_BUILD_DIR:-$here/build}"
. "$here/scripts/nginx_local.sh"
work="$(mktemp -d)"
nginx_pid=
cleanup() { [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

mkdir -p "$work/root/pelldrift/.game_linux"
head -c 200M /dev/urandom > "$work/root/pelldrift/.game_linux/big"
echo "$(md5sum < "$work/root/pelldrift/.game_linux/big" | cut -c1-32):./big" > "$work/root/pelldrift/.game_linux/md5.txt"
nginx_start "$work/nginx" "$work/root"
patchling_install "$work" "$build"
url="http://127.0.0.1:$nginx_port/pelldrift/.game_linux/./big"
now() { date +%s.%N; }
ratio() { python3 -c "print(f'{$1/$2:.2f}')"; }

best_curl=999; best_curl_md5=999; best_patch=999
for run in 1 2 3; do
  rm -f "$work/install/big" "$work/curl.out"
  t0=$(now); curl -s -o "$work/curl.out" "$url"; t1=$(now); md5sum "$work/curl.out" > /dev/null; t2=$(now)
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$work/user" "$work/install/patchling"; t3=$(now)
  cmp -s "$work/curl.out" "$work/install/big" || { echo "downloads differ"; exit 1; }
  best_curl=$(python3 -c "print(min($best_curl, $t1-$t0))")
  best_curl_md5=$(python3 -c "print(min($best_curl_md5, $t2-$t0))")
  best_patch=$(python3 -c "print(min($best_patch, $t3-$t2))")
done
echo "200 MB over loopback, best of 3:"
echo "  curl:                 ${best_curl} s"
echo "  curl + md5sum:        ${best_curl_md5} s"
echo "  patchling (list, download, verify, install): ${best_patch} s"
echo "  patchling / (curl + md5sum) = $(ratio "$best_patch" "$best_curl_md5")"
fetch=$(PATCHLING_FETCH_PORT=$nginx_port PATCHLING_FETCH_PATH=/pelldrift/.game_linux/./big PATCHLING_FETCH_TO="$work/fetched" \
        "$build/bench/patchling_bench" --benchmark_filter=BM_Fetch --benchmark_format=csv 2>/dev/null |
        awk -F, '/BM_Fetch/ {print $4}')
fetch_s=$(python3 -c "print($fetch/1000)")
echo "  the download alone (Http_Fetch, mean of 3): ${fetch_s} s; Http_Fetch / curl = $(ratio "$fetch_s" "$best_curl")"

head -c 1G /dev/urandom > "$work/gig"
md5sum "$work/gig" > /dev/null   # into the page cache
t0=$(now); md5sum "$work/gig" > /dev/null; t1=$(now)
md5s=$(python3 -c "print($t1-$t0)")
ours=$(PATCHLING_MD5_FILE="$work/gig" "$build/bench/patchling_bench" --benchmark_filter=BM_Md5File --benchmark_format=csv 2>/dev/null |
       awk -F, '/BM_Md5File/ {print $4}')
ours_s=$(python3 -c "print($ours/1000)")
echo "MD5 of 1 GB (page cache): md5sum ${md5s} s, patchling ${ours_s} s, ratio $(ratio "$ours_s" "$md5s")"
