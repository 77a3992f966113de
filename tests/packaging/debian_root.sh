# shellcheck shell=bash
# Sourced by the package tests: a Debian 12 root made with debootstrap, with the packages a
# test asks for and the dependencies of the package under test, kept in a cache outside any
# build tree (TAVREL_TEST_CACHE, by default /var/cache/tavrel-tests) so that only the first
# run downloads it. Each test runs on an overlay of its own above the cached root, so the
# cache itself is never changed by a test.
#
#   debian_root_packages                    the packages the package tests' root holds
#   debian_root_skip_reason                 prints why no root can be made here, or nothing
#   debian_root_cached DEB PACKAGE...       prints the cached root's directory, made if missing
#   debian_root_overlay CACHED DIR          mounts a writable overlay of CACHED at DIR/root
#   debian_root_remove_overlay DIR          unmounts it and removes DIR

# One root for all of them (one download): systemd to boot, the collector the textfile
# units write for, and the monitoring systems whose stock configurations load the examples.
# Their services are not started in it unless a test starts them.
# shellcheck disable=SC2034
debian_root_packages="systemd systemd-sysv dbus prometheus-node-exporter nagios4-core \
nagios-nrpe-server nagios-nrpe-plugin icinga2-bin icinga2-common"

# The archive apt already uses on this machine (its sources), else Debian's own.
debian_root_mirror() {
    local mirror
    mirror=$(grep -hs -E '^(URIs:|deb )' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
        /etc/apt/sources.list.d/*.list 2>/dev/null |
        grep -o -E 'https?://[^ ]*/debian/?( |$)' | head -n 1 | tr -d ' ')
    echo "${mirror:-http://deb.debian.org/debian}"
}

debian_root_skip_reason() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "a Debian root and a container need root"
        return
    fi
    local tool
    for tool in debootstrap systemd-nspawn nsenter; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool is not installed"
            return
        fi
    done
    if ! grep -qw overlay /proc/filesystems && ! modprobe overlay 2>/dev/null; then
        echo "the kernel has no overlay file system"
        return
    fi
}

# The packages a root needs to run the package: its dependencies without their versions
# (the first of each choice).
debian_root_dependencies() {
    dpkg-deb -f "$1" Depends | tr ',' '\n' | sed -e 's/|.*//' -e 's/([^)]*)//g' \
        -e 's/[[:space:]]//g' | grep -v '^$' | sort -u
}

debian_root_cached() {
    local deb=$1
    shift
    local cache=${TAVREL_TEST_CACHE:-/var/cache/tavrel-tests}
    local packages key dir mirror lock
    packages=$({ printf '%s\n' "$@"; debian_root_dependencies "$deb"; } | sort -u | tr '\n' ' ')
    key=$(echo "bookworm $packages" | sha256sum | cut -c1-16)
    dir="$cache/bookworm-$key"
    if [ -f "$dir/.tavrel-complete" ]; then
        echo "$dir"
        return 0
    fi
    mirror=$(debian_root_mirror)
    mkdir -p "$cache"
    # One maker at a time; a second test waits for the first one's root and uses it.
    exec {lock}>"$cache/.lock-$key"
    flock "$lock"
    if [ -f "$dir/.tavrel-complete" ]; then
        exec {lock}>&-
        echo "$dir"
        return 0
    fi
    echo "Making a Debian 12 root in $dir from $mirror (once; later runs use it)" >&2
    # A base system made by an earlier, interrupted attempt is used again.
    if [ ! -f "$dir.new/.tavrel-base" ]; then
        rm -rf "$dir.new"
        debootstrap --variant=minbase bookworm "$dir.new" "$mirror" \
            >"$cache/debootstrap-$key.log" 2>&1 ||
            { tail -n 20 "$cache/debootstrap-$key.log" >&2; return 1; }
        touch "$dir.new/.tavrel-base"
    fi
    # Nothing is started while packages are installed into the root.
    printf '#!/bin/sh\nexit 101\n' >"$dir.new/usr/sbin/policy-rc.d"
    chmod 0755 "$dir.new/usr/sbin/policy-rc.d"
    # shellcheck disable=SC2086
    systemd-nspawn -q --register=no --keep-unit --resolv-conf=copy-host -D "$dir.new" \
        -E DEBIAN_FRONTEND=noninteractive sh -c \
        "apt-get update -qq && apt-get install -y -qq --no-install-recommends $packages && apt-get clean" \
        >>"$cache/debootstrap-$key.log" 2>&1 ||
        { tail -n 20 "$cache/debootstrap-$key.log" >&2; return 1; }
    rm -f "$dir.new/usr/sbin/policy-rc.d"
    # The root boots with a machine id of its own, made at its first boot.
    : >"$dir.new/etc/machine-id"
    rm -f "$dir.new/.tavrel-base"
    touch "$dir.new/.tavrel-complete"
    mv -T "$dir.new" "$dir"
    exec {lock}>&-
    echo "$dir"
}

debian_root_overlay() {
    local cached=$1 dir=$2
    mkdir -p "$dir/upper" "$dir/work" "$dir/root"
    mount -t overlay overlay -o "lowerdir=$cached,upperdir=$dir/upper,workdir=$dir/work" "$dir/root"
}

debian_root_remove_overlay() {
    local dir=$1
    if mountpoint -q "$dir/root"; then
        umount "$dir/root" || umount -l "$dir/root"
    fi
    rm -rf "$dir"
}
