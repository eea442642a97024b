# Shared by the figures scripts that run Rovanta on the marketplace sandbox: a work directory with
# the sandbox running, the demo account, and launching, awaiting and measuring a program.
# Source it after setting $root and $build (the build directory); it sets $bare, $driver and
# $sandbox, the three programs the figures need.
bare="$build/bench/bare_webview"
driver="$build/bench/startup_driver"
sandbox="$build/sandbox/rovanta-sandbox"
for exe in "$bare" "$driver" "$sandbox"; do
  [ -x "$exe" ] || { echo "not built: $exe (targets bare_webview startup_driver rovanta-sandbox)" >&2; exit 1; }
done
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

work=$(mktemp -d /tmp/rovanta-bench-XXXXXX)
mkdir -p "$work/state" "$work/program" "$work/config"
export XDG_CONFIG_HOME="$work/config"
"$sandbox" --port 0 --state "$work/state" >"$work/state/stdout.txt" 2>"$work/state/stderr.txt" &
sandbox_pid=$!
child=""
cleanup() {
  [ -n "$child" ] && kill -- -"$child" 2>/dev/null || true
  kill "$sandbox_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 1 200); do
  [ -s "$work/state/endpoints.ini" ] && break
  sleep 0.05
done
cp "$work/state/endpoints.ini" "$work/program/"
seed="$root/sandbox/seed/default.json"
seed_value() { sed -n "s/.*\"$1\": *\"\([^\"]*\)\".*/\1/p" "$seed" | head -n 1; }
account=$(seed_value nick)
password=$(seed_value password)
home="https://$(sed -n 's/^home=//p' "$work/state/endpoints.ini")/my_taobao.htm"
ca="$work/state/ca.pem"

now_ms() { date +%s%3N; }

# Starts a program in a session of its own with its output in $work/out.txt; sets $child.
launch() {
  : >"$work/out.txt"
  setsid "$@" >"$work/out.txt" 2>"$work/err.txt" </dev/null &
  child=$!
}
# Waits (at most 180 s) for a line starting with $1 in the output; prints the line.
await() {
  for _ in $(seq 1 18000); do
    if line=$(grep -m1 "^$1" "$work/out.txt"); then echo "$line"; return 0; fi
    kill -0 "$child" 2>/dev/null || break
    sleep 0.01
  done
  echo "no '$1' from the program; its stderr:" >&2
  tail -20 "$work/err.txt" >&2
  return 1
}
finish() {
  kill -- -"$child" 2>/dev/null || true
  wait "$child" 2>/dev/null || true
  child=""
}
# The process and all its descendants, one pid a line.
tree_pids() {
  local frontier=("$1") next p
  echo "$1"
  while [ ${#frontier[@]} -gt 0 ]; do
    next=()
    for p in "${frontier[@]}"; do
      while read -r c; do [ -n "$c" ] && next+=("$c"); done < <(ps -o pid= --ppid "$p" 2>/dev/null | tr -d ' ')
    done
    [ ${#next[@]} -gt 0 ] && printf '%s\n' "${next[@]}"
    frontier=("${next[@]}")
  done
}
# CPU time (clock ticks, user + system, with the reaped children's) summed over the tree.
tree_cpu_ticks() {
  local total=0 p v
  for p in $(tree_pids "$1"); do
    # Fields after the parenthesised command name: utime stime cutime cstime are 12..15 there.
    v=$(sed 's/^.*) //' "/proc/$p/stat" 2>/dev/null | awk '{print $12 + $13 + $14 + $15}' || true)
    total=$((total + ${v:-0}))
  done
  echo "$total"
}
# PSS and RSS (kB) summed over the process and all its descendants, and their number.
tree_memory() {
  local pids
  mapfile -t pids < <(tree_pids "$1")
  local pss=0 rss=0 v
  for p in "${pids[@]}"; do
    v=$(awk '/^Pss:/{print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || true); pss=$((pss + ${v:-0}))
    v=$(awk '/^Rss:/{print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || true); rss=$((rss + ${v:-0}))
  done
  echo "$pss $rss ${#pids[@]}"
}
