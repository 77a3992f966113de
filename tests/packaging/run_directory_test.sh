#!/usr/bin/env bash
# The package's postinst makes /run/tavrel, the directory of the checks' locks, as root's
# sticky directory open to all, and replaces whatever else stands at the name without
# following it. Against a temporary root, as the maintainer scripts' other test.
#   run_directory_test.sh POSTINST
set -euo pipefail

if [ "$(id -u)" != 0 ]; then
    echo "SKIP: the maintainer scripts run as root, and so must their test"
    exit 77
fi
if [ -z "${TAVREL_IN_NAMESPACE:-}" ]; then
    exec env TAVREL_IN_NAMESPACE=1 unshare --mount --propagation private -- "$0" "$@"
fi

postinst=$1
work=$(mktemp -d)
chmod 0755 "$work"
trap 'umount /etc 2>/dev/null || true; rm -rf "$work"' EXIT
# The group the script adds stays in a private copy of /etc.
cp -a /etc "$work/etc"
mount --bind "$work/etc" /etc
root="$work/root"
export DPKG_ROOT="$root"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

expect_made() {
    local run="$root/run/tavrel"
    if [ -L "$run" ] || [ ! -d "$run" ]; then
        fail "$1: $run is not a directory"
    elif [ "$(stat -c '%a %u %g' "$run")" != "1777 0 0" ]; then
        fail "$1: $run is $(stat -c '%a %u:%g' "$run"), not 1777 root:root"
    fi
}

mkdir -p "$root/run"
sh "$postinst" configure
expect_made "a first installation"
sh "$postinst" configure 1.5-1
expect_made "an upgrade"

# Planted before an installation (by a container's image, say): a link to a directory
# that must keep its mode, a file, a FIFO.
target="$work/target"
for plant in link file fifo; do
    rm -rf "$root/run/tavrel" "$target"
    mkdir -m 0700 "$target"
    case $plant in
    link) ln -s "$target" "$root/run/tavrel" ;;
    file) : >"$root/run/tavrel" ;;
    fifo) mkfifo "$root/run/tavrel" ;;
    esac
    sh "$postinst" configure
    expect_made "a $plant at the name"
    if [ "$(stat -c %a "$target")" != 700 ]; then
        fail "a $plant at the name: the link's target became $(stat -c %a "$target")"
    fi
done

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "PASS"
