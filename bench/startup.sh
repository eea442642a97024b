#!/usr/bin/env bash
# Start-up figures of Rovanta against a bare Qt WebEngine view, measured in the same run on the
# marketplace sandbox (offscreen):
#   - time from process start to the login page loaded (median of RUNS starts of each);
#   - memory once loaded: Rovanta after both lists have filled (logged in, verification passed),
#     the bare view on the same login page; PSS and RSS summed over each program's processes
#     (median of MEMORY_RUNS of each, taken in turn: PSS shares a library's pages among every
#     process on the machine that maps it, so one sample of each moves with the other builders).
# Each figure is given as Rovanta / bare view. Goal: time within 1.1x, PSS within 1.2x.
#   bench/startup.sh [BUILD_DIR]        (default: build)
#   environment: RUNS (default 5), MEMORY_RUNS (default 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-5}
memory_runs=${MEMORY_RUNS:-3}
# shellcheck source=bench/sandbox_run.sh
. "$root/bench/sandbox_run.sh"
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

bare_times=() tool_times=()
for i in $(seq 1 "$runs"); do
  t0=$(now_ms); launch "$bare" "$home" "$ca"
  t=$(await loaded_ms=); bare_times+=($(( ${t#loaded_ms=} - t0 ))); finish
  t0=$(now_ms); launch "$driver" "$work/program" "$work/config/registry.ini" "$account" "$password" --start-only
  t=$(await loaded_ms=); tool_times+=($(( ${t#loaded_ms=} - t0 ))); finish
done
bare_ms=$(printf '%s\n' "${bare_times[@]}" | median)
tool_ms=$(printf '%s\n' "${tool_times[@]}" | median)

bare_psss=() bare_rsss=() tool_psss=() tool_rsss=()
for i in $(seq 1 "$memory_runs"); do
  launch "$bare" "$home" "$ca"; await ready >/dev/null
  read -r pss rss bare_procs < <(tree_memory "$child"); finish
  bare_psss+=("$pss") bare_rsss+=("$rss")
  launch "$driver" "$work/program" "$work/config/registry.ini" "$account" "$password"
  await filled_ms= >/dev/null; await ready >/dev/null
  read -r pss rss tool_procs < <(tree_memory "$child"); finish
  tool_psss+=("$pss") tool_rsss+=("$rss")
done
bare_pss=$(printf '%s\n' "${bare_psss[@]}" | median) bare_rss=$(printf '%s\n' "${bare_rsss[@]}" | median)
tool_pss=$(printf '%s\n' "${tool_psss[@]}" | median) tool_rss=$(printf '%s\n' "${tool_rsss[@]}" | median)
rows=$(grep -c '"order"' "$seed" || true)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
cat <<REPORT
Start-up on the sandbox ($(nproc) cores, $QT_QPA_PLATFORM, median of $runs starts; seed of $rows orders)
  time to login page loaded   bare view ${bare_ms} ms   Rovanta ${tool_ms} ms   ratio $(ratio "$tool_ms" "$bare_ms")  (runs: bare ${bare_times[*]}; Rovanta ${tool_times[*]})
  memory, PSS                 bare view ${bare_pss} kB   Rovanta ${tool_pss} kB (lists filled)   ratio $(ratio "$tool_pss" "$bare_pss")  (median of $memory_runs; bare ${bare_psss[*]}; Rovanta ${tool_psss[*]})
  memory, RSS                 bare view ${bare_rss} kB   Rovanta ${tool_rss} kB   ratio $(ratio "$tool_rss" "$bare_rss")  (processes: ${bare_procs} / ${tool_procs})
  goal: time within 1.1x, PSS within 1.2x
REPORT
