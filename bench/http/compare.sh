#!/usr/bin/env bash
# Fetches a 64 MB body from a loopback server with http_request and with the curl tool (to
# /dev/null), alternating, and compares the median transfer times (each side's own clock:
# curl's time_total, ours around the call). Then measures the peak RSS of one fetch to show
# the body is held once. Usage: bench/http/compare.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${RUNS:-9}
megabytes=${MEGABYTES:-64}

cmake --build "$build" --target bench_http >/dev/null
tool="$build/bench/http/bench_http"
work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$tool" serve "$megabytes" 300 >"$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")
url="http://127.0.0.1:$port/big"

# One warm-up each, then alternate.
curl -s -o /dev/null "$url"
"$tool" fetch "$url" 1 >/dev/null
: >"$work/curl"
: >"$work/ours"
for _ in $(seq "$runs"); do
  curl -s -o /dev/null -w '%{time_total}\n' "$url" >>"$work/curl"
  "$tool" fetch "$url" 1 | head -1 >>"$work/ours"
done

median() { sort -g "$1" | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
theirs=$(median "$work/curl")
ours=$(median "$work/ours")

# The process's own peak (getrusage's ru_maxrss), for one fetch in a fresh process.
peak_rss() {
  "$tool" fetch "$1" 1 >"$work/fetch.out"
  awk '/^size/ {print $4}' "$work/fetch.out"
}
base_kb=$(peak_rss "http://127.0.0.1:$port/empty")
rss_kb=$(peak_rss "$url")
size=$(awk '/^size/ {print $2}' "$work/fetch.out")

awk -v a="$ours" -v b="$theirs" -v mb="$megabytes" -v size="$size" -v rss="$rss_kb" \
    -v base="$base_kb" 'BEGIN {
  ratio = a / b
  body_kb = size / 1024
  printf "body %d bytes; median of %d: http_request %.4f s (%.0f MB/s), curl %.4f s (%.0f MB/s); ratio %.3f (limit 1.2)\n",
         size, '"$runs"', a, mb / a, b, mb / b, ratio
  printf "peak RSS of one fetch: %d kB; of an empty fetch: %d kB; the difference is %.2fx the %d kB body\n",
         rss, base, (rss - base) / body_kb, body_kb
  ok = ratio <= 1.2 && size == mb * 1048576 && rss - base < 1.25 * body_kb
  print ok ? "bench_http: PASS" : "bench_http: FAIL"
  exit ok ? 0 : 1
}'
