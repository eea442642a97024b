#!/usr/bin/env bash
# Starts the marketplace sandbox, makes a program directory of its own holding a copy of the
# rovanta executable and the sandbox's endpoints.ini, runs Rovanta there, and stops the sandbox
# when Rovanta ends.
#   scripts/run-on-sandbox.sh BUILD_DIR
# Environment: ROVANTA_DEMO_DIR (where the program and sandbox directories go; default: a fresh
# directory under /tmp), ROVANTA_SEED (the sandbox's seed file; default: its own).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: run-on-sandbox.sh BUILD_DIR}
build=$(cd "$build" && pwd)
app="$build/src/app/rovanta"
sandbox="$build/sandbox/rovanta-sandbox"
seed=${ROVANTA_SEED:-$root/sandbox/seed/default.json}
for exe in "$app" "$sandbox"; do
  [ -x "$exe" ] || { echo "not built: $exe" >&2; exit 1; }
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Rovanta is a desktop program and needs a display (DISPLAY or WAYLAND_DISPLAY)." >&2
  echo "Without one, run it under a virtual display: xvfb-run -a $0 $build" >&2
  exit 1
fi

work=${ROVANTA_DEMO_DIR:-$(mktemp -d /tmp/rovanta-demo-XXXXXX)}
state="$work/sandbox"
program="$work/program"
mkdir -p "$state" "$program"

"$sandbox" --port 0 --state "$state" --seed "$seed" >"$state/stdout.txt" 2>"$state/stderr.txt" &
sandbox_pid=$!
stop_sandbox() {
  kill "$sandbox_pid" 2>/dev/null || true
  wait "$sandbox_pid" 2>/dev/null || true
}
trap stop_sandbox EXIT
for _ in $(seq 1 200); do
  [ -s "$state/endpoints.ini" ] && grep -q '^port=' "$state/stdout.txt" && break
  kill -0 "$sandbox_pid" 2>/dev/null || { cat "$state/stderr.txt" >&2; exit 1; }
  sleep 0.1
done
[ -s "$state/endpoints.ini" ] || { echo "the sandbox did not start" >&2; exit 1; }

# A copy, not a symbolic link: the program directory is the directory of the running executable
# as the system resolves it.
cp -f "$app" "$program/rovanta"
cp -f "$state/endpoints.ini" "$program/endpoints.ini"

seed_value() { sed -n "s/.*\"$1\": *\"\([^\"]*\)\".*/\1/p" "$seed" | head -n 1; }
cat <<INFO
Rovanta on the marketplace sandbox ($(sed -n 's/^port=//p' "$state/stdout.txt" | head -n 1) on loopback)
  program directory: $program
  sandbox state:     $state (requests.jsonl is every request the tool made)
Log in to the demo shop with
  account name:  $(seed_value nick)
  password:      $(seed_value password)
and, when the browser asks for a verification code, type the code the page shows
($(seed_value securityCode)).
INFO

set +e
"$program/rovanta"
rc=$?
set -e
exit $rc
