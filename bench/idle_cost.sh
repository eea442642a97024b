#!/usr/bin/env bash
# Idle cost of Rovanta left alone: the real program on the marketplace sandbox (offscreen), logged
# in with its lists filled, then nothing but its own timers for DURATION seconds.
#   - CPU time used by the whole process tree (the browser's processes included) from minute 1 to
#     the end, as a share of one core; goal under 0.5 %;
#   - PSS of the tree at minute 1 against the end; goal within 5 %.
# The baseline in the same run: a bare Qt WebEngine view on the login page, idle as long.
#   bench/idle_cost.sh [BUILD_DIR]      (default: build)   environment: DURATION (default 600)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
duration=${DURATION:-600}
bare="$build/bench/bare_webview"
driver="$build/bench/startup_driver"
sandbox="$build/sandbox/rovanta-sandbox"
for exe in "$bare" "$driver" "$sandbox"; do
  [ -x "$exe" ] || { echo "not built: $exe (targets bare_webview startup_driver rovanta-sandbox)" >&2; exit 1; }
done
# shellcheck source=bench/sandbox_run.sh
. "$root/bench/sandbox_run.sh"
hz=$(getconf CLK_TCK)
warmup=$(( duration < 120 ? duration / 4 : 60 ))

# Runs the launched program idle: sample at $warmup s and at $duration s after "ready".
# Prints "cpu_percent pss_start pss_end processes".
idle_sample() {
  sleep "$warmup"
  local c0 m0 c1 m1 n t0 t1
  t0=$(now_ms); c0=$(tree_cpu_ticks "$child"); read -r m0 _ _ < <(tree_memory "$child")
  sleep $((duration - warmup))
  t1=$(now_ms); c1=$(tree_cpu_ticks "$child"); read -r m1 _ n < <(tree_memory "$child")
  awk -v c=$((c1 - c0)) -v hz="$hz" -v ms=$((t1 - t0)) -v m0="$m0" -v m1="$m1" -v n="$n" \
    'BEGIN {printf "%.3f %d %d %d\n", 100 * c / hz / (ms / 1000), m0, m1, n}'
}

launch "$bare" "$home" "$ca"; await ready >/dev/null
read -r bare_cpu bare_m0 bare_m1 bare_n < <(idle_sample); finish
launch "$driver" "$work/program" "$work/config/registry.ini" "$account" "$password"
await filled_ms= >/dev/null; await ready >/dev/null
read -r tool_cpu tool_m0 tool_m1 tool_n < <(idle_sample); finish

growth() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%+.1f %%", 100 * (b - a) / a}'; }
cat <<REPORT
Idle cost on the sandbox ($(nproc) cores, $QT_QPA_PLATFORM; sampled from ${warmup} s to ${duration} s after ready)
  CPU, share of one core      bare view ${bare_cpu} %   Rovanta ${tool_cpu} % (lists filled, timers running)   goal: Rovanta under 0.5 %
  PSS start -> end            bare view ${bare_m0} -> ${bare_m1} kB ($(growth "$bare_m0" "$bare_m1"))   Rovanta ${tool_m0} -> ${tool_m1} kB ($(growth "$tool_m0" "$tool_m1"))   goal: Rovanta within 5 %
  processes                   bare view ${bare_n}   Rovanta ${tool_n}
REPORT
