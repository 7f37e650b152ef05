#!/usr/bin/env bash
# run-listing-memory.sh - peak memory of the FTP client reading a listing with one huge line,
# from the scripted test server on 127.0.0.1 (no root, no packages).
#
#   bench/run-listing-memory.sh [DRIVER]
#   LISTINGS="250000000 32769x32768" bench/run-listing-memory.sh
#
# DRIVER is a built ftp_transfer_bench (default: build-bench, else build). LISTINGS names the
# listings as BYTES (one line of that length) or BYTESxCOUNT (COUNT such lines); the default:
# one line of 250 MB; one of 1 GB; 1 GB of lines just above a power of two (32,769 bytes, where
# a string's spare capacity is largest); 1 GB of 70-byte lines. For each the script prints the
# driver's result and its maximum resident set size from /usr/bin/time.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
DRIVER=${1:-}
if [[ -z $DRIVER ]]; then
  for build in build-bench build; do
    [[ -x $ROOT/$build/bench/ftp_transfer_bench ]] && DRIVER=$ROOT/$build/bench/ftp_transfer_bench && break
  done
fi
[[ -x ${DRIVER:-} ]] || { echo "no ftp_transfer_bench built (cmake --preset bench)" >&2; exit 2; }
LISTINGS=${LISTINGS:-"250000000 1000000000 32769x30518 70x14285714"}

WORK=$(mktemp -d /tmp/quillav-listing-memory.XXXXXX)
SERVER=
cleanup() {
  [[ -n $SERVER ]] && kill "$SERVER" 2>/dev/null && wait "$SERVER" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

for listing in $LISTINGS; do
  bytes=${listing%%x*}
  count=1
  [[ $listing == *x* ]] && count=${listing#*x}
  rm -f "$WORK/port"
  /usr/bin/python3 "$ROOT/tests/remote/scripted_ftp_server.py" --record "$WORK/record" \
    --port-file "$WORK/port" --tree '{"/": ["a.txt"]}' --long-line "$bytes" --long-lines "$count" &
  SERVER=$!
  for _ in $(seq 100); do [[ -s $WORK/port ]] && break; sleep 0.1; done
  result=$(QUILLAV_BENCH_PASS=pw /usr/bin/time -f "max_rss_kb=%M" -o "$WORK/time" \
    "$DRIVER" --port "$(cat "$WORK/port")" --user anna --store "$WORK/store.ini" list /)
  echo "line_bytes=$bytes lines=$count $result $(cat "$WORK/time")"
  kill "$SERVER" 2>/dev/null || true
  wait "$SERVER" 2>/dev/null || true
  SERVER=
done
