#!/usr/bin/env bash
# Times our unwrap of a generated 32 MB store file against Python's bytes.fromhex followed by
# a byte-wise XOR (bytes.translate with the XOR table) on the same file; best of several runs,
# decoding in memory only on both sides. Usage: bench/unwrap/compare.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${RUNS:-7}
megabytes=${MEGABYTES:-32}

cmake --build "$build" --target unwrap_file >/dev/null
tool="$build/bench/unwrap/unwrap_file"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/payload.dat"
"$tool" make "$file" "$megabytes"

read -r ours wrapped_size plain_size < <("$tool" time "$file" "$runs")

mask=$(sed -n 's/.*payload_mask = \(0x[0-9A-Fa-f]*\);.*/\1/p' "$root/src/net/payload.h")
read -r theirs python_size < <(python3 - "$file" "$runs" "$mask" <<'PY'
import sys, time
path, runs, mask = sys.argv[1], int(sys.argv[2]), int(sys.argv[3], 16)
data = open(path, "rb").read()
body = data[:-9].decode("ascii")  # the tag is checked by us only; Python gets it for free
table = bytes(b ^ mask for b in range(256))
best = float("inf")
for _ in range(runs):
    t0 = time.perf_counter()
    plain = bytes.fromhex(body).translate(table)
    best = min(best, time.perf_counter() - t0)
print(f"{best:.6f} {len(plain)}")
PY
)

if [ "$python_size" != "$plain_size" ]; then
  echo "compare: the two sides disagree on the size ($plain_size, $python_size)" >&2
  exit 1
fi
awk -v n="$wrapped_size" -v a="$ours" -v b="$theirs" 'BEGIN {
  printf "wrapped input: %.1f MB, best of runs\n", n / 1048576
  printf "vornik unwrap_payload:            %8.2f ms  %6.2f GB/s\n", a * 1000, n / a / 1e9
  printf "python fromhex + translate (XOR): %8.2f ms  %6.2f GB/s\n", b * 1000, n / b / 1e9
  printf "ratio: %.2fx\n", b / a
}'
