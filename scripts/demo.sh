#!/usr/bin/env bash
# Installs what is missing, builds, starts the marketplace sandbox on loopback and opens
# Rovanta on it, with the sandbox's endpoints.ini in a program directory of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/setup-deps.sh"
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target rovanta rovanta-sandbox
for exe in "$build/src/app/rovanta" "$build/sandbox/rovanta-sandbox"; do
  if [ ! -x "$exe" ]; then
    echo "not built yet: $exe" >&2
    exit 1
  fi
done
exec "$root/scripts/run-on-sandbox.sh" "$build"
