#!/usr/bin/env bash
# The .deb on a clean Debian bookworm: a minimal tree made with debootstrap (nothing but what
# every Debian has), entered with chroot. Inside it the package is installed with apt (which brings
# its dependencies and recommendations), the installed files are checked, fontconfig must find a
# face for Chinese, and the program is started as an ordinary user from its read-only directory;
# then the package is removed. The tree is thrown away afterwards.
#   scripts/deb-install-test.sh [path/to/rovanta_*.deb]     default: build/packages/rovanta_*_amd64.deb
# Runs as root (debootstrap, chroot, mounts); needs the network to reach the Debian mirror
# (DEBIAN_MIRROR, default http://deb.debian.org/debian). Not part of scripts/test.sh.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "${1:-}" = "--inside" ]; then
  # ---- inside the clean tree ----------------------------------------------------------------
  deb=$2
  export DEBIAN_FRONTEND=noninteractive
  { apt-get update -qq && apt-get install -y -qq "$deb"; } > /tmp/apt.log 2>&1 ||
    { tail -30 /tmp/apt.log; fail "apt-get install $deb"; }
  dpkg -s rovanta | grep -q '^Status: install ok installed' || fail "rovanta is not installed"

  [ -x /opt/rovanta/rovanta ] || fail "/opt/rovanta/rovanta"
  entry=/usr/share/applications/rovanta.desktop
  grep -qx 'Exec=/opt/rovanta/rovanta' "$entry" || fail "$entry: Exec"
  grep -qx 'Icon=rovanta' "$entry" || fail "$entry: Icon"
  for size in 16 22 24 32 48 64 128 256; do
    [ -s "/usr/share/icons/hicolor/${size}x${size}/apps/rovanta.png" ] || fail "icon ${size}x${size}"
  done
  [ -s /usr/share/icons/hicolor/scalable/apps/rovanta.svg ] || fail "scalable icon"
  if ldd /opt/rovanta/rovanta | grep -q 'not found'; then ldd /opt/rovanta/rovanta; fail "missing libraries"; fi

  # The lists' face must be what fontconfig gives for Chinese, from its own default configuration.
  # (The program's log cannot tell: Chromium's sandboxed renderer always reports that it cannot
  # load the configuration, since its sandbox hides /etc; its fonts come from the browser process.)
  fc_out=$(fc-match -f '%{family}\n' 'sans-serif:lang=zh-cn' 2>&1) || fail "fc-match: $fc_out"
  if grep -qi 'cannot load' <<< "$fc_out"; then fail "fontconfig: $fc_out"; fi
  grep -q 'WenQuanYi Zen Hei' <<< "$fc_out" || fail "no Chinese face found (fontconfig gives: $fc_out)"
  # Qt's own texts in Chinese.
  ls /usr/share/qt6/translations/qtbase_zh_CN.qm > /dev/null || fail "Qt's Chinese translations"

  # An ordinary user starts it: /opt/rovanta is not theirs to write, so the account files go to
  # the data directory, which the start creates.
  user=rovanta-deb-test
  id "$user" > /dev/null 2>&1 || useradd -m "$user"
  home=$(getent passwd "$user" | cut -d: -f6)
  before=$(find /opt/rovanta -printf '%p %s %T@\n' | sort | sha256sum)
  set +e
  # Chromium's sandbox stays on: the program turns it off for root only.
  runuser -u "$user" -- env HOME="$home" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
    timeout 15 /opt/rovanta/rovanta > /tmp/rovanta-deb-test.log 2>&1
  status=$?
  set -e
  [ "$status" = 124 ] || { cat /tmp/rovanta-deb-test.log; fail "the program ended by itself (status $status)"; }
  [ -d "$home/.local/share/rovanta" ] || fail "no data directory $home/.local/share/rovanta"
  [ "$(find /opt/rovanta -printf '%p %s %T@\n' | sort | sha256sum)" = "$before" ] || fail "/opt/rovanta changed"

  dpkg -r rovanta
  [ ! -e /opt/rovanta/rovanta ] && [ ! -e "$entry" ] || fail "files left after removal"
  exit 0
fi

# ---- on the machine that runs the test ------------------------------------------------------
root=$(cd "$(dirname "$0")/.." && pwd)
deb=${1:-$(ls "$root"/build/packages/rovanta_*_amd64.deb | head -n 1)}
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
[ -f "$deb" ] || fail "no package: $deb"
[ "$(id -u)" = 0 ] || { echo "run as root: it makes a Debian tree and enters it with chroot" >&2; exit 2; }
command -v debootstrap > /dev/null || fail "debootstrap is missing (scripts/setup-deps.sh installs it)"
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

tree=$(mktemp -d /var/tmp/rovanta-deb-tree.XXXXXX)
chmod 755 "$tree"  # the tree's root directory, which the ordinary user inside must pass through
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2> /dev/null || true; done
  # Only remove the tree once nothing is mounted inside it any more.
  if ! grep -q " $tree/" /proc/mounts; then rm -rf --one-file-system "$tree"; fi
}
trap cleanup EXIT
# mount_in TYPE DIR OPTIONS: a file system of its own inside the tree (nothing of the host's /dev).
mount_in() {
  mkdir -p "$tree$2"
  mount -t "$1" "$1" "$tree$2" ${3:+-o "$3"} || fail "mount $1 on $tree$2"
  mounted+=("$tree$2")
}

echo "making a minimal bookworm tree in $tree ..."
debootstrap --variant=minbase bookworm "$tree" "$mirror" > "$tree.log" 2>&1 || { tail -20 "$tree.log"; fail "debootstrap"; }
rm -f "$tree.log"
echo "deb $mirror bookworm main" > "$tree/etc/apt/sources.list"
cp /etc/resolv.conf "$tree/etc/resolv.conf"
cp "$deb" "$tree/tmp/rovanta.deb"
cp "$0" "$tree/tmp/deb-install-test.sh"
# debootstrap made the tree's device nodes; Chromium needs /proc, /sys and a shared-memory /dev/shm.
mount_in proc /proc
mount_in sysfs /sys
mount_in devpts /dev/pts newinstance,ptmxmode=0666
mount_in tmpfs /dev/shm mode=1777
chroot "$tree" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  bash /tmp/deb-install-test.sh --inside /tmp/rovanta.deb
echo "deb install test passed in a clean bookworm tree: $deb"
