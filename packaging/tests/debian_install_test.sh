#!/usr/bin/env bash
# The Debian package as a user meets it on a fresh Debian 12: `apt install ./calidra_….deb`,
# the program started from its installed path with `--serve` as an ordinary user, its
# installed sensor bridge reading a captured sensor tree, /metrics and a command read
# back, the desktop entry's command opening the window, then `apt purge`, after which
# nothing of ours may be left but that user's own folders.
#
# The fresh root is a minimal Debian 12 (mmdebstrap, variant apt) into which apt has
# installed what the package's Depends pull in, and nothing else: made once for each
# Depends line and kept in a cache, so that a run unpacks a root and installs our package
# alone. A library missing from Depends is missing from that root, and the program does
# not start. Making the root prints how long apt took to install the package with its
# dependencies.
#
# Usage (as root): debian_install_test.sh PACKAGE.deb
# CALIDRA_CACHE_DIR: where the roots and downloaded packages are kept (~/.cache/calidra).
# CALIDRA_SAFE_IO=1: let dpkg sync every file it writes, to time an install as a user
# would see it; by default it does not, since the root is thrown away.
set -euo pipefail

fail() {
    echo "debian install test: $*" >&2
    exit 1
}

# Runs inside PID and mount namespaces of the test's own (see the end of this file), so
# that the program's stale-bridge sweep sees only its own processes and every mount goes
# with the namespace. $1 is the root, $2 what to do in it: "depends" (install the package
# and purge it again, leaving its dependencies) or "test".
inside_namespace() {
    local root=$1 step=$2 package=/tmp/${3##*/} archives=$4
    mount -t proc proc "$root/proc"
    mount --bind "$archives" "$root/var/cache/apt/archives"
    local io_option=--force-unsafe-io
    [ "${CALIDRA_SAFE_IO:-0}" = 1 ] && io_option=--no-force-unsafe-io
    in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
    apt_get() {
        in_root env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o Dpkg::Use-Pty=0 \
            -o Dpkg::Options::="$io_option" "$@"
    }

    local started elapsed_ms
    started=$(date +%s%N)
    apt_get install --no-install-recommends "$package" > "$root/tmp/install.log" 2>&1 ||
        { cat "$root/tmp/install.log" >&2; fail "apt install failed"; }
    elapsed_ms=$((($(date +%s%N) - started) / 1000000))
    echo "apt install ./${package##*/}: $((elapsed_ms / 1000)).$((elapsed_ms % 1000 / 100)) s," \
        "$(grep -c "^Setting up " "$root/tmp/install.log") packages set up"
    if [ "$step" = depends ]; then
        in_root dpkg --purge calidra > /dev/null
        return
    fi

    local file
    for file in /usr/bin/calidra /usr/libexec/calidra/Calidra.SensorBridge \
        /usr/share/applications/org.calidra.Calidra.desktop \
        /usr/share/icons/hicolor/scalable/apps/org.calidra.Calidra.svg \
        /usr/share/man/man1/calidra.1.gz /usr/lib/systemd/system/calidra.service \
        /usr/share/calidra/prometheus/calidra-rules.yml /usr/share/calidra/grafana/calidra.json; do
        [ -e "$root$file" ] || fail "$file is not installed"
    done
    # The bridge's root rights stay a choice made at launch (pkexec): nothing is setuid.
    [ -z "$(in_root find /usr/bin/calidra /usr/libexec/calidra -perm /6000)" ] ||
        fail "a file of the package is setuid or setgid"
    # The service's token: made by the package and root's alone.
    [ "$(stat -c %a "$root/etc/calidra/access-token")" = 600 ] || fail "the token file is not 0600"
    grep -qxE "[0-9a-f]{64}" "$root/etc/calidra/access-token" || fail "the token is not 64 hex digits"
    # The application menu starts what the entry names; it must be the installed program.
    local exec_line
    exec_line=$(sed -n "s/^Exec=//p" "$root/usr/share/applications/org.calidra.Calidra.desktop")
    [ "$(in_root sh -c "command -v ${exec_line%% *}")" = /usr/bin/calidra ] ||
        fail "the desktop entry starts \"$exec_line\", which is not the installed program"
    [ "$(in_root calidra --version)" = "Calidra 0.1.1" ] || fail "calidra --version"
    # Started as the menu starts it, on the display of the test, it opens its window.
    cp "$XAUTHORITY" "$root/tmp/xauthority"
    chmod 644 "$root/tmp/xauthority"
    chroot --userspec=1000:1000 "$root" env -i PATH=/usr/bin:/bin HOME=/home/tester \
        LANG=C.UTF-8 DISPLAY="$DISPLAY" XAUTHORITY=/tmp/xauthority $exec_line \
        > /dev/null 2> "$root/tmp/window.log" &
    local window_program=$!
    timeout 60 xdotool search --sync --onlyvisible --name '^Calidra$' > /dev/null ||
        { cat "$root/tmp/window.log" >&2; fail "no window named Calidra opened"; }
    sleep 3
    kill -0 "$window_program" 2> /dev/null ||
        { cat "$root/tmp/window.log" >&2; fail "the window's program ended"; }
    [ -z "${CALIDRA_WINDOW_SCREENSHOT:-}" ] || import -window root "$CALIDRA_WINDOW_SCREENSHOT"
    kill "$window_program"
    wait "$window_program" || true
    ! grep -E "Fatal|\[UI\]" "$root/tmp/window.log" >&2 || fail "the window reported a fault"
    echo "the application menu's command opened the window"
    zcat "$root/usr/share/man/man1/calidra.1.gz" | grep -q '^\.TH "calidra" "1"' ||
        fail "the manual page is not calidra(1)"

    # The installed program as its user starts it, with its installed bridge reading the
    # captured sensors of a desktop machine.
    chroot --userspec=1000:1000 "$root" env -i PATH=/usr/bin:/bin HOME=/home/tester \
        LANG=C.UTF-8 CALIDRA_SYSFS_ROOT=/srv/sensors/sys CALIDRA_PROCFS_ROOT=/srv/sensors/proc \
        calidra --serve --port 0 > "$root/tmp/calidra.out" 2> "$root/tmp/calidra.log" &
    local program=$! address="" origin metrics="" sensors
    for _ in $(seq 100); do
        address=$(sed -n "s/^Calidra is running at //p" "$root/tmp/calidra.out")
        [ -n "$address" ] && break
        sleep 0.1
    done
    [ -n "$address" ] || { cat "$root/tmp/calidra.log" >&2; fail "the program printed no address"; }
    origin=$(grep -oE '^http://[^/]+' <<< "$address")
    local temperature='calidra_sensor_temperature_celsius{sensor="cpu-k10temp-0000:00:18.3-temp1"'
    for _ in $(seq 100); do
        metrics=$(curl -sf "$origin/metrics" || true)
        grep -q "^calidra_bridge_up 1" <<< "$metrics" && grep -qF "$temperature" <<< "$metrics" &&
            break
        sleep 0.2
    done
    grep -F "$temperature" <<< "$metrics" | grep -q " 52.875$" ||
        { echo "$metrics" >&2; cat "$root/tmp/calidra.log" >&2; fail "/metrics lacks the bridge's readings"; }
    grep -q "^calidra_fallback_mode 0" <<< "$metrics" || fail "the program fell back to CPU-only"
    # A command as the page sends it: the printed address (with the access token where
    # one is asked for) sets the cookie that the command then carries.
    curl -sf -c "$root/tmp/cookies" -o /dev/null "$address" || fail "the page at $address does not open"
    sensors=$(curl -sf -b "$root/tmp/cookies" -H "Content-Type: application/json" -d "{}" \
        "$origin/api/invoke/get_sensors") || fail "get_sensors was refused"
    grep -qF '"id":"cpu-k10temp-0000:00:18.3-temp1"' <<< "$sensors" ||
        fail "get_sensors lacks the bridge's sensors: $sensors"
    grep -qE "Found at.*: /usr/libexec/calidra/Calidra.SensorBridge$" "$root/tmp/calidra.log" ||
        fail "the program did not launch the installed bridge"
    kill "$program"
    wait "$program" || true
    echo "the installed program served /metrics and get_sensors from its installed bridge"

    apt_get purge calidra > "$root/tmp/purge.log" 2>&1 ||
        { cat "$root/tmp/purge.log" >&2; fail "apt purge failed"; }
    local left
    left=$(cd "$root" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./srv -o \
        -path ./var/log -o -path ./var/cache/apt/archives \) -prune -o -iname "*calidra*" -print |
        grep -vE "^./home/tester/(.local/share|.cache)/calidra" || true)
    [ -z "$left" ] || fail "left behind after purge: $left"
    [ -d "$root/home/tester/.local/share/calidra" ] || fail "the user's data folder went"
    echo "apt purge left nothing but the user's own folders (~/.local/share/calidra, ~/.cache/calidra)"
}

if [ "${1:-}" = --inside-namespace ]; then
    shift
    inside_namespace "$@"
    exit
fi

[ "$(id -u)" -eq 0 ] || fail "needs root (chroot, mounts and a PID namespace of its own)"
# The window is opened on a display of the test's own.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1440x900x24" "$(realpath "$0")" "$@"
fi
package=$(realpath "$1")
repository=$(realpath "$(dirname "$0")/../..")
cache=${CALIDRA_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/calidra}
archives=$cache/debian12-apt-archives
mirror=http://deb.debian.org/debian
mkdir -p "$cache" "$archives"
work=$(mktemp -d /var/tmp/calidra-debian-install.XXXXXX)
trap 'rm -rf --one-file-system "$work"' EXIT

# Each cached root is named for what it holds; one older than two weeks is made again,
# since the mirror drops the packages that updates supersede.
cached_root() {
    local name=$1 recipe=$2
    echo "$cache/debian12-$name-$(sha256sum <<< "$recipe" | cut -c1-16).tar.zst"
}
is_fresh() { [ -n "$(find "$1" -mtime -14 2> /dev/null)" ]; }
unpack_root() {
    rm -rf --one-file-system "$work/root"
    mkdir "$work/root"
    zstd -q -d -c "$1" | tar -x -C "$work/root"
}
pack_root() {
    tar -C "$work/root" -c . | zstd -q -T0 -o "$1.part"
    mv "$1.part" "$1"
}
in_namespaces() {
    unshare --pid --fork --mount --kill-child --mount-proc \
        "$(realpath "$0")" --inside-namespace "$work/root" "$1" "$package" "$archives"
}

base_recipe="mmdebstrap --variant=apt bookworm $mirror, lists kept"
base=$(cached_root base "$base_recipe")
if ! is_fresh "$base"; then
    echo "making a minimal Debian 12 root: $base_recipe"
    rm -f "$cache"/debian12-base-*.tar.zst
    started=$SECONDS
    # Packages this machine has downloaded already come from its own apt cache.
    mmdebstrap --quiet --variant=apt --skip=cleanup/apt/lists --dpkgopt=force-unsafe-io \
        --skip=download/empty \
        --setup-hook='mkdir -p "$1/var/cache/apt/archives" && { cp -al /var/cache/apt/archives/*.deb "$1/var/cache/apt/archives/" 2> /dev/null || true; }' \
        --format=tar bookworm - "$mirror" | zstd -q -T0 -o "$base.part"
    mv "$base.part" "$base"
    echo "root made in $((SECONDS - started)) s"
fi
# Dependencies come from a download cache of the test's own, filled with hard links from
# this machine's apt cache where it has them, so that each package is downloaded once.
cp -aln /var/cache/apt/archives/*.deb "$archives/" 2> /dev/null || true

depends=$(dpkg-deb -f "$package" Depends)
with_depends=$(cached_root with-depends "$base_recipe; $depends")
if ! is_fresh "$with_depends" || [ "$base" -nt "$with_depends" ]; then
    echo "installing the package with its dependencies into the fresh root"
    rm -f "$cache"/debian12-with-depends-*.tar.zst
    unpack_root "$base"
    cp "$package" "$work/root/tmp/"
    cp /etc/resolv.conf "$work/root/etc/resolv.conf"
    in_namespaces depends
    rm -f "$work/root/tmp/"*
    pack_root "$with_depends"
fi

unpack_root "$with_depends"
cp "$package" "$work/root/tmp/"
mkdir -p "$work/root/srv"
cp -a "$repository/sensor-bridge/tests/fixtures/amd-desktop" "$work/root/srv/sensors"
# An ordinary user, written straight into the account files (the root has no useradd).
echo "tester:x:1000:1000::/home/tester:/bin/sh" >> "$work/root/etc/passwd"
echo "tester:x:1000:" >> "$work/root/etc/group"
install -d -o 1000 -g 1000 "$work/root/home/tester"
in_namespaces test
