#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 20), from the committed
# corpus and dictionary. Any finding fails the run and leaves its input as crash-* here:
#   tests/fuzz/run.sh [SECONDS [BUILD_DIR]]
# BUILD_DIR is a clang build configured with -DSKIRMISH_FUZZ=ON (./test's sanitizer build is);
# without it the targets are built in build/fuzz. New inputs that reach new code stay in
# BUILD_DIR/corpus, not in the repository. The dictionary is made from the tables
# (build/test/tests/fuzz_dictionary > tests/fuzz/script.dict; a test says when it is stale).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20}
build=${2:-build/fuzz}
if [ $# -lt 2 ]; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g" -DCMAKE_CXX_COMPILER=clang++ \
    -DSKIRMISH_FUZZ=ON -DSKIRMISH_TESTS=OFF -DSKIRMISH_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target script_fuzz recording_fuzz bmp_fuzz turn_fuzz room_fuzz
# The targets side by side, as many at once as there are cores (each fuzzer is one thread and
# gets its whole time on a core of its own); each one's figures once it is done.
fuzz() {
  local target=$1 work=$build/corpus/$1
  mkdir -p "$work"
  local dict=()
  [ "$target" != bmp ] && dict=(-dict=tests/fuzz/script.dict)
  "$build/tests/fuzz/${target}_fuzz" "$work" "tests/fuzz/corpus/$target" "${dict[@]}" \
    -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=tests/fuzz/crash- -print_final_stats=1 >"$build/$target.log" 2>&1
}
targets=(script recording bmp turn room)
cores=$(nproc)
found=0
for ((first = 0; first < ${#targets[@]}; first += cores)); do
  group=("${targets[@]:first:cores}")
  pids=()
  for target in "${group[@]}"; do
    echo "== fuzzing $target for $seconds s"
    fuzz "$target" &
    pids+=($!)
  done
  for k in "${!group[@]}"; do
    status=0
    wait "${pids[$k]}" || status=$?
    log=$build/${group[$k]}.log
    echo "-- ${group[$k]}"
    grep -E "^stat::(number_of_executed_units|new_units_added)" "$log" || true
    if [ "$status" -ne 0 ]; then  # a finding: show what libFuzzer and the sanitizers said
      tail -n 60 "$log"
      found=$status
    fi
  done
done
exit "$found"
