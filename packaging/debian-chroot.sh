# shellcheck shell=bash
# A fresh Debian 12 in a folder, made with debootstrap and entered with chroot; sourced by
# the checks that install or build Drivlook there. Needs root and Debian's package archive.
# The caller sets base (the kept base system) and run (the fresh copy a check works in).

# The host's Debian archive, as its apt sources name it.
debian_archive() {
    local sources=/etc/apt/sources.list.d/debian.sources
    if [ -f "$sources" ]; then
        awk '/^URIs:/ { uri = $2 } /^Suites:/ && / bookworm( |$)/ && uri { print uri; exit }' \
            "$sources"
    else
        awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list
    fi
}

make_base() {
    [ -x "$base/usr/bin/apt-get" ] && return 0
    rm -rf "$base"
    mkdir -p "$(dirname "$base")"
    echo "Making a Debian 12 base system in $base" >&2
    debootstrap --variant=minbase bookworm "$base" "$(debian_archive)" \
        >"$(dirname "$base")/debootstrap.log"
    # The same archives as the host: the release, its updates and security updates.
    [ -f /etc/apt/sources.list.d/debian.sources ] &&
        cp /etc/apt/sources.list.d/debian.sources "$base/etc/apt/sources.list.d/" &&
        rm -f "$base/etc/apt/sources.list"
    # Services are not started inside the chroot.
    printf '#!/bin/sh\nexit 101\n' >"$base/usr/sbin/policy-rc.d"
    chmod +x "$base/usr/sbin/policy-rc.d"
}

# Mount points below $run, deepest first.
chroot_mounts() {
    awk -v run="$run/" 'index($2, run) == 1 { print $2 }' /proc/mounts | sort -r
}

unmount_run() {
    local point
    for point in $(chroot_mounts); do
        umount "$point" 2>/dev/null || umount -l "$point" 2>/dev/null || true
    done
}

# A fresh copy of the base system with /proc, a private /dev/pts and /dev/shm; with
# host_devices, the host's /dev (loop devices, FUSE) and /sys as well.
prepare_run() {
    local host_devices=${1:-}
    unmount_run
    if [ -n "$(chroot_mounts)" ]; then
        echo "Something is still mounted below $run; not removing it" >&2
        return 1
    fi
    rm -rf --one-file-system "$run"
    cp -a "$base" "$run"
    trap unmount_run EXIT
    mount -t proc proc "$run/proc"
    if [ -n "$host_devices" ]; then
        mount --rbind /dev "$run/dev"
        mount --make-rslave "$run/dev"
        mount --rbind /sys "$run/sys"
        mount --make-rslave "$run/sys"
        return 0
    fi
    # debootstrap made the device nodes; the browser's shared memory goes to /dev/shm.
    mkdir -p "$run/dev/shm" "$run/dev/pts" && chmod 1777 "$run/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$run/dev/pts"
}

in_chroot() {
    chroot "$run" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
