#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in build-fuzz and runs each for a while.
#   scripts/fuzz.sh [seconds] [target ...]    default: 10 seconds each, every target
# Targets are the names of fuzz/*_fuzzer.cpp without the suffix (unescape, ini, avatar, ...).
# Each run starts from the seeds in tests/data/fuzz/<target>/ and the corpus kept in
# build-fuzz/corpus/<target>/ by earlier runs. A finding is written to
# build-fuzz/artifacts/<target>/ and makes the script fail.
# Environment: FUZZ_JOBS (targets run side by side, default 2), JOBS (build jobs, default 4),
# FUZZ_BUILD_DIR (default build-fuzz), FUZZ_TIMEOUT (seconds one input may take, default 30).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
shift || true
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${JOBS:-4}
parallel=${FUZZ_JOBS:-2}
per_input=${FUZZ_TIMEOUT:-30}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DROVANTA_FUZZ=ON -DROVANTA_BUILD_APP=OFF -DROVANTA_BUILD_TESTS=OFF \
  -DROVANTA_BUILD_BENCH=OFF -DROVANTA_WERROR=ON >/dev/null
cmake --build "$build" --target fuzzers -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/fuzz/*_fuzzer.cpp; do targets+=("$(basename "$f" _fuzzer.cpp)"); done
fi

run_one() {
  local t=$1
  local corpus=$build/corpus/$t artifacts=$build/artifacts/$t log=$build/logs/$t.log
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  local seeds=()
  [ -d "$root/tests/data/fuzz/$t" ] && seeds=("$root/tests/data/fuzz/$t")
  local rc=0
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout="$per_input" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$log" 2>&1 || rc=$?
  local runs secs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  if [ "$rc" -eq 0 ]; then
    printf '%-20s ok       %12s runs in %5s s\n' "$t" "${runs:-?}" "${secs:-?}"
  else
    printf '%-20s FINDING  (exit %d) see %s and %s\n' "$t" "$rc" "$log" "$artifacts"
    grep -m3 -E 'ERROR|check failed|runtime error' "$log" | sed 's/^/    /' || true
  fi
  return "$rc"
}

failed=0
running=0
for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/fuzz_$t" ]; then
    echo "no fuzz target '$t'" >&2
    failed=1
    continue
  fi
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
