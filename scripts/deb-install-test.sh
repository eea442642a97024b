#!/usr/bin/env bash
# The .deb on a clean Debian bookworm machine (a fresh container or VM, as root): installs it with
# dpkg -i (apt-get brings the dependencies dpkg-shlibdeps named), checks the installed files, starts
# the program as an ordinary user from its read-only directory, then removes the package.
#   scripts/deb-install-test.sh [path/to/rovanta_*.deb]     default: build/packages/rovanta_*_amd64.deb
# Not part of scripts/test.sh: it changes the machine it runs on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deb=${1:-$(ls "$root"/build/packages/rovanta_*_amd64.deb | head -n 1)}
[ "$(id -u)" = 0 ] || { echo "run as root on a machine of its own" >&2; exit 2; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# dpkg -i leaves missing dependencies unconfigured; apt-get -f then installs them.
dpkg -i "$deb" || { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get -y -f install; }
dpkg -s rovanta | grep -q '^Status: install ok installed' || fail "rovanta is not installed"

[ -x /opt/rovanta/rovanta ] || fail "/opt/rovanta/rovanta"
entry=/usr/share/applications/rovanta.desktop
grep -qx 'Exec=/opt/rovanta/rovanta' "$entry" || fail "$entry: Exec"
grep -qx 'Icon=rovanta' "$entry" || fail "$entry: Icon"
for size in 16 22 24 32 48 64 128 256; do
  [ -s "/usr/share/icons/hicolor/${size}x${size}/apps/rovanta.png" ] || fail "icon ${size}x${size}"
done
[ -s /usr/share/icons/hicolor/scalable/apps/rovanta.svg ] || fail "scalable icon"
if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$entry"; fi
# Qt's own Chinese texts, which the program loads at start.
[ -s /usr/share/qt6/translations/qtbase_zh_CN.qm ] || fail "Qt's zh_CN translations"
# Every library the program needs is there.
if ldd /opt/rovanta/rovanta | grep -q 'not found'; then ldd /opt/rovanta/rovanta; fail "missing libraries"; fi

# An ordinary user starts it: /opt/rovanta is not theirs to write, so the account files go to the
# data directory, which the start creates.
user=rovanta-deb-test
id "$user" > /dev/null 2>&1 || useradd -m "$user"
home=$(getent passwd "$user" | cut -d: -f6)
before=$(find /opt/rovanta -printf '%p %s %T@\n' | sort | sha256sum)
set +e
# Chromium's sandbox stays on: the program turns it off for root only.
runuser -u "$user" -- env HOME="$home" QT_QPA_PLATFORM=offscreen \
  timeout 15 /opt/rovanta/rovanta > /tmp/rovanta-deb-test.log 2>&1
status=$?
set -e
[ "$status" = 124 ] || { cat /tmp/rovanta-deb-test.log; fail "the program ended by itself (status $status)"; }
[ -d "$home/.local/share/rovanta" ] || fail "no data directory $home/.local/share/rovanta"
[ "$(find /opt/rovanta -printf '%p %s %T@\n' | sort | sha256sum)" = "$before" ] || fail "/opt/rovanta changed"

dpkg -r rovanta
[ ! -e /opt/rovanta/rovanta ] && [ ! -e "$entry" ] || fail "files left after removal"
userdel -r "$user" 2> /dev/null || true
echo "deb install test passed: $deb"
