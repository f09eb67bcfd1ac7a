#!/usr/bin/env bash
# Run by hand: the updater against curl on the same nginx (a 200 MB file over loopback), and its
# MD5 of a 1 GB file against md5sum in CPU time (user + system). Needs a build with benchmarks
# (build/bench/patchling_bench). `bench_patchling.sh md5` measures the digest alone.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${PELLDRIFT_BUILD_DIR:-$here/build}"
. "$here/scripts/nginx_local.sh"
work="$(mktemp -d)"
nginx_pid=
cleanup() { [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

ratio() { python3 -c "print(f'{$1/$2:.2f}')"; }

if [ "${1:-}" != md5 ]; then
mkdir -p "$work/root/pelldrift/.game_linux"
head -c 200M /dev/urandom > "$work/root/pelldrift/.game_linux/big"
echo "$(md5sum < "$work/root/pelldrift/.game_linux/big" | cut -c1-32):./big" > "$work/root/pelldrift/.game_linux/md5.txt"
nginx_start "$work/nginx" "$work/root"
patchling_install "$work" "$build"
url="http://127.0.0.1:$nginx_port/pelldrift/.game_linux/./big"
now() { date +%s.%N; }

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
        awk -F, '/BM_Fetch/ {print $3}')
fetch_s=$(python3 -c "print($fetch/1000)")
echo "  the download alone (Http_Fetch, mean of 3): ${fetch_s} s; Http_Fetch / curl = $(ratio "$fetch_s" "$best_curl")"

fi

head -c 1G /dev/urandom > "$work/gig"
cat "$work/gig" > /dev/null   # into the page cache
# md5sum's user + system time from its rusage; ours is the benchmark's CPU column (the digest
# thread's user + system time per digest of the file). Taken in turns, five times, medians.
md5sum_cpu() {
  python3 -c 'import resource, subprocess, sys
subprocess.run(["md5sum", sys.argv[1]], stdout=subprocess.DEVNULL, check=True)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{r.ru_utime + r.ru_stime:.3f}")' "$1"
}
ours_cpu() {
  PATCHLING_MD5_FILE="$1" "$build/bench/patchling_bench" --benchmark_filter=BM_Md5File --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_Md5File/ {printf "%.3f\n", $4 / 1000}'
}
theirs=(); ours=()
for run in 1 2 3 4 5; do
  theirs+=("$(md5sum_cpu "$work/gig")")
  ours+=("$(ours_cpu "$work/gig")")
done
median() { printf '%s\n' "$@" | sort -g | sed -n 3p; }
m_theirs=$(median "${theirs[@]}"); m_ours=$(median "${ours[@]}")
echo "MD5 of 1 GiB (page cache), CPU user+sys, median of 5 taken in turns:"
echo "  md5sum:    ${m_theirs} s   (${theirs[*]})"
echo "  patchling: ${m_ours} s   (${ours[*]})"
echo "  patchling / md5sum = $(ratio "$m_ours" "$m_theirs")   load: $(cut -d' ' -f1-3 /proc/loadavg)"
