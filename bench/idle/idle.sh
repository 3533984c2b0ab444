#!/usr/bin/env bash
# CPU used by the real program while it idles with its main window shown and the notice strip
# scrolling. Serves the demo store on a free loopback port, runs the program against it under
# Xvfb (1920x1080, the xcb platform), waits until start-up has settled (main window shown, the
# pictures in, no request to the store for 3 s, the pre-load's box up; the box is left open, as
# a user who has not yet read it would), then reads the process's user+system time from
# /proc/PID/stat over 10 s. Three runs, each a fresh process; prints the median as % of one
# core beside the target and the figure before the strip was made cheap. The machine should
# be otherwise quiet: other load inflates the figure.
# Usage: bench/idle/idle.sh [BUILD_DIR]   (a RelWithDebInfo build without sanitizers)
#   RUNS, IDLE_SECONDS: how many runs, how long each measures; VORNIK_APP: another binary.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${RUNS:-3}
window_s=${IDLE_SECONDS:-10}
target=3.0
# The unchanged code (the strip's label reshaping its text and the skin repainting under it on
# every 10 ms tick, pixels handed over in shared memory), measured with this script on a
# RelWithDebInfo build under Xvfb on the 8-core development machine: medians 6.3, 8.3, 9.1
# and 7.8 % in four invocations; their median.
before=8.1

say() { echo "idle: $*" >&2; }

if [ "${1:-}" != "--inside-xvfb" ]; then
  build=$(cd "${1:-$root/build}" && pwd)
  cmake --build "$build" --target vornik vornik-store demo_store >/dev/null
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" --inside-xvfb "$build"
fi
build=$2
app=${VORNIK_APP:-$build/src/app/vornik}
work=$(mktemp -d)
store=""
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$store" ] && kill "$store" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/vornik-store/vornik-store" --root "$build/demo-store" --port 0 2>"$work/store.log" &
store=$!
for _ in $(seq 100); do grep -q serving "$work/store.log" && break; sleep 0.05; done
url=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/store.log" | head -1)
[ -n "$url" ] || { cat "$work/store.log" >&2; say "the store did not start"; exit 1; }

# Is a window of this size, or with this title, mapped? ("1065x842" or "提示：")
mapped() {
  local id
  for id in $(xwininfo -root -children 2>/dev/null | awk -v s="$1" 'index($0, s) { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

: >"$work/figures"
for run in $(seq "$runs"); do
  QT_QPA_PLATFORM=xcb VORNIK_STORE_URL=$url "$app" >"$work/program.log" 2>&1 &
  program=$!
  start=$(now_ms)
  settled=0
  while kill -0 "$program" 2>/dev/null && [ $(($(now_ms) - start)) -lt 60000 ]; do
    lines=$(wc -l <"$work/store.log")
    sleep 3
    box_or_late=0
    if mapped '"提示："' || [ $(($(now_ms) - start)) -ge 20000 ]; then box_or_late=1; fi
    if mapped " 1065x842+" && [ $box_or_late = 1 ] &&
      [ "$(wc -l <"$work/store.log")" = "$lines" ]; then
      settled=1
      break
    fi
  done
  if [ $settled = 0 ]; then
    cat "$work/program.log" >&2
    say "run $run: start-up did not settle within 60 s"
    exit 1
  fi
  t0=$(now_ms)
  c0=$(cpu_ticks "$program")
  sleep "$window_s"
  c1=$(cpu_ticks "$program")
  t1=$(now_ms)
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=""
  awk -v c="$((c1 - c0))" -v hz="$hz" -v ms="$((t1 - t0))" \
    'BEGIN { printf "%.2f\n", 100 * c / hz / (ms / 1000) }' | tee -a "$work/figures" |
    sed "s/^/idle: run $run: % of one core: /" >&2
done

median=$(sort -g "$work/figures" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
awk -v m="$median" -v t="$target" -v b="$before" -v n="$runs" -v s="$window_s" 'BEGIN {
  printf "idle CPU, main window shown, median of %d x %d s: %.2f %% of one core (target <= %.1f %%, before %.1f %%)\n",
         n, s, m, t, b
  ok = m <= t
  print ok ? "idle: PASS" : "idle: FAIL"
  exit ok ? 0 : 1
}'
