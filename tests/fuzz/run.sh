#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time from the
# committed seed corpus. An input that crashes, breaks an invariant, runs longer
# than 20 s (a hang) or takes more than 2 GB fails the run.
# Usage: tests/fuzz/run.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/../.."
secs=${1:-40}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTAVREL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"
status=0
for bin in build-fuzz/tests/fuzz/fuzz_*; do
  name=$(basename "$bin")
  name=${name#fuzz_}
  work=$(mktemp -d)
  if ! "$bin" -max_total_time="$secs" -max_len=8192 -timeout=20 -close_fd_mask=1 -rss_limit_mb=2048 \
      -artifact_prefix="$work/" "$work" "tests/fuzz/corpus/$name" >"$work/log" 2>&1; then
    echo "fuzz_$name: FAILED"; tail -40 "$work/log"; ls "$work"/crash-* "$work"/timeout-* "$work"/oom-* 2>/dev/null || true
    status=1
  fi
  echo "fuzz_$name: $(grep -E '^Done' "$work/log" || echo 'no summary')"
  rm -rf "$work"
done
exit $status
