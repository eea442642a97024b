#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs the whole test suite, makes the packages,
# then runs the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz
# target for a short while.
#   scripts/test.sh            the normal build in build/, the sanitizer build in build-asan/,
#                              the fuzz targets in build-fuzz/
# Environment: JOBS (parallel build jobs, default: number of cores); BUILD_DIR, ASAN_BUILD_DIR,
# FUZZ_BUILD_DIR (build directories); ROVANTA_SKIP_ASAN=1 and ROVANTA_SKIP_FUZZ=1 skip those
# stages; ROVANTA_FUZZ_SECONDS (seconds per fuzz target, default 15).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/setup-deps.sh"
jobs=${JOBS:-$(nproc)}
build=${BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen

stage_start=$SECONDS
stage_done() { echo "== $1 took $((SECONDS - stage_start)) s"; stage_start=$SECONDS; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVANTA_WERROR=ON -DROVANTA_BUILD_APP=ON -DROVANTA_BUILD_BENCH=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
stage_done "normal build and test suite"

# The packages, as a build check only: the .tar.gz and the .deb must both be made (their install
# is scripts/deb-install-test.sh, in a clean Debian tree of its own).
cpack --config "$build/CPackConfig.cmake" -B "$build/packages" > "$build/packages.log" 2>&1 ||
  { cat "$build/packages.log"; exit 1; }
# What the shared libraries do not name: without the face and fontconfig's configuration every
# Chinese text of an installed program is drawn without glyphs.
deb=$(ls "$build"/packages/rovanta_*_amd64.deb)
for pkg in fonts-wqy-zenhei fontconfig qt6-translations-l10n; do
  dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -qE "^ *$pkg( |$)" ||
    { echo "the .deb does not depend on $pkg" >&2; exit 1; }
done
# The packaged executable carries Debian's hardening: full RELRO, a stack protector, fortified calls.
unpacked=$(mktemp -d)
dpkg-deb -x "$deb" "$unpacked"
exe="$unpacked/opt/rovanta/rovanta"
segments=$(readelf -lW "$exe"); dynamic=$(readelf -dW "$exe"); symbols=$(readelf --dyn-syms -W "$exe")
rm -rf "$unpacked"
{ grep -q GNU_RELRO <<< "$segments" && grep -Eq 'BIND_NOW|Flags: NOW' <<< "$dynamic" &&
  grep -q __stack_chk_fail <<< "$symbols" && grep -q '_chk@' <<< "$symbols"; } ||
  { echo "$deb: the executable lacks the hardening flags" >&2; exit 1; }
stage_done "packages (cpack)"

if [ "${ROVANTA_SKIP_ASAN:-0}" != 1 ]; then
  # The engine's whole suite with both sanitizers; any finding fails its test.
  asan=${ASAN_BUILD_DIR:-$root/build-asan}
  cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVANTA_WERROR=ON -DROVANTA_SANITIZE=ON \
    -DROVANTA_BUILD_APP=OFF -DROVANTA_BUILD_BENCH=OFF
  cmake --build "$asan" -j "$jobs"
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    ctest --test-dir "$asan" --output-on-failure -j "$jobs" --timeout 600
  stage_done "sanitizer build and test suite"
fi

if [ "${ROVANTA_SKIP_FUZZ:-0}" != 1 ]; then
  FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-$root/build-fuzz} JOBS="$jobs" FUZZ_JOBS="$jobs" \
    "$root/scripts/fuzz.sh" "${ROVANTA_FUZZ_SECONDS:-15}"
  stage_done "fuzz targets"
fi
