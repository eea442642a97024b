#!/usr/bin/env bash
# Idle cost of Rovanta left alone: the real program on the marketplace sandbox (offscreen), logged
# in with its lists filled, then nothing but its own timers for DURATION seconds.
#   - CPU time used by the whole process tree (the browser's processes included) from minute 1 to
#     the end, as a share of one core; goal under 0.5 %;
#   - PSS of the tree at minute 1 against the end; goal within 5 %.
# The baseline in the same run: a bare Qt WebEngine view on the login page, idle as long.
#   bench/idle_cost.sh [BUILD_DIR]      (default: build)   environment: DURATION (default 600)
# With SAMPLE_EVERY=N (seconds) the PSS of each process of Rovanta's tree is also sampled every N
# seconds while it idles, into BUILD_DIR/artefacts/idle_cost_samples.txt ("seconds pid type PSS
# anonymous-PSS", kB), and summed up per process: a swing of the tree's total shows there as one
# process's own, and a swing of the file-backed part alone (shared libraries, whose PSS moves with
# how many other processes map them) as a PSS that moves while its anonymous part stays.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
duration=${DURATION:-600}
# shellcheck source=bench/sandbox_run.sh
. "$root/bench/sandbox_run.sh"
hz=$(getconf CLK_TCK)
sample_every=${SAMPLE_EVERY:-0}
samples="$build/artefacts/idle_cost_samples.txt"
warmup=$(( duration < 120 ? duration / 4 : 60 ))

# One line per process of the tree: "seconds pid type pss anon" (kB), the type from Chromium's
# --type flag.
process_samples() {
  local at=$1 p type v
  for p in $(tree_pids "$child"); do
    type=$(tr '\0' '\n' <"/proc/$p/cmdline" 2>/dev/null | sed -n 's/^--type=//p' | head -n 1)
    v=$(awk '/^Pss:/{p = $2} /^Pss_Anon:/{a = $2} END {print p + 0, a + 0}' "/proc/$p/smaps_rollup" 2>/dev/null || true)
    echo "$at $p ${type:-main} ${v:-0 0}"
  done
}

# Waits $1 seconds; with SAMPLE_EVERY set and $2 = sample, samples each process meanwhile.
idle_wait() {
  local left=$1 started
  started=$(now_ms)
  if [ "$sample_every" -le 0 ] || [ "${2:-}" != sample ]; then sleep "$left"; return; fi
  while [ "$left" -gt 0 ]; do
    process_samples $(( ($(now_ms) - started) / 1000 + warmup )) >>"$samples"
    local step=$(( left < sample_every ? left : sample_every ))
    sleep "$step"; left=$((left - step))
  done
  process_samples "$duration" >>"$samples"
}

# Runs the launched program idle: sample at $warmup s and at $duration s after "ready".
# Prints "cpu_percent pss_start pss_end processes".
idle_sample() {
  sleep "$warmup"
  local c0 m0 c1 m1 n t0 t1
  t0=$(now_ms); c0=$(tree_cpu_ticks "$child"); read -r m0 _ _ < <(tree_memory "$child")
  idle_wait $((duration - warmup)) "${1:-}"
  t1=$(now_ms); c1=$(tree_cpu_ticks "$child"); read -r m1 _ n < <(tree_memory "$child")
  awk -v c=$((c1 - c0)) -v hz="$hz" -v ms=$((t1 - t0)) -v m0="$m0" -v m1="$m1" -v n="$n" \
    'BEGIN {printf "%.3f %d %d %d\n", 100 * c / hz / (ms / 1000), m0, m1, n}'
}

launch "$bare" "$home" "$ca"; await ready >/dev/null
read -r bare_cpu bare_m0 bare_m1 bare_n < <(idle_sample); finish
launch "$driver" "$work/program" "$work/config/registry.ini" "$account" "$password"
await filled_ms= >/dev/null; await ready >/dev/null
if [ "$sample_every" -gt 0 ]; then mkdir -p "$(dirname "$samples")"; : >"$samples"; fi
read -r tool_cpu tool_m0 tool_m1 tool_n < <(idle_sample sample); finish

growth() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%+.1f %%", 100 * (b - a) / a}'; }
cat <<REPORT
Idle cost on the sandbox ($(nproc) cores, $QT_QPA_PLATFORM; sampled from ${warmup} s to ${duration} s after ready)
  CPU, share of one core      bare view ${bare_cpu} %   Rovanta ${tool_cpu} % (lists filled, timers running)   goal: Rovanta under 0.5 %
  PSS start -> end            bare view ${bare_m0} -> ${bare_m1} kB ($(growth "$bare_m0" "$bare_m1"))   Rovanta ${tool_m0} -> ${tool_m1} kB ($(growth "$tool_m0" "$tool_m1"))   goal: Rovanta within 5 %
  processes                   bare view ${bare_n}   Rovanta ${tool_n}
REPORT
if [ "$sample_every" -gt 0 ] && [ -s "$samples" ]; then
  echo "  per process, kB: PSS first min max last | anonymous PSS first min max last"
  awk '{ k = $2 " " $3; if (!(k in first)) { first[k] = $4; min[k] = $4; max[k] = $4; order[++n] = k
                                              af[k] = $5; amin[k] = $5; amax[k] = $5 }
         if ($4 < min[k]) min[k] = $4; if ($4 > max[k]) max[k] = $4; last[k] = $4
         if ($5 < amin[k]) amin[k] = $5; if ($5 > amax[k]) amax[k] = $5; alast[k] = $5 }
       END { for (i = 1; i <= n; i++) { k = order[i]
               printf "    %-16s %7d %7d %7d %7d | %7d %7d %7d %7d\n", k, first[k], min[k], max[k], last[k],
                      af[k], amin[k], amax[k], alast[k] } }' "$samples"
  echo "  tree per sample (seconds:PSS/anonymous kB):" $(awk '{ t[$1] += $4; a[$1] += $5
      if (!($1 in seen)) { seen[$1] = 1; o[++n] = $1 } }
    END { for (i = 1; i <= n; i++) printf "%s:%d/%d ", o[i], t[o[i]], a[o[i]] }' "$samples")
fi
