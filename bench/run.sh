#!/usr/bin/env bash
# Every benchmark in one go, on a Release build of its own (build/bench):
#   bench/run.sh          the full scenes (several minutes: plain scans are timed too)
#   bench/run.sh --quick  shorter scenes, for a first look
# Prints the scenes table (medians, 99th percentiles, ratio to plain scans), the Google
# Benchmark figures for a tick and a frame, and the time to the first frame of the real window
# and its peak memory on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKIRMISH_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" --target skirmish skirmish_scenes skirmish_bench assets

echo "== scenes"
build/bench/bench/skirmish_scenes "$@"
echo
echo "== Google Benchmark: ticks, frames, hashes (median of 5)"
build/bench/bench/skirmish_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true
echo
echo "== the real window on a virtual display"
python3 bench/first_frame.py --game build/bench/skirmish --assets build/bench/assets
