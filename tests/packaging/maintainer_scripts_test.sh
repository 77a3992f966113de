#!/usr/bin/env bash
# The package's maintainer scripts against a temporary root: the store's layout they make,
# and, for a link planted at each of the store's names, that neither an installation, a
# reinstallation after a purge, an upgrade nor a purge touches the link's target.
#   maintainer_scripts_test.sh POSTINST POSTRM STORE_FILE
# Runs as root (it changes owners and groups) in a mount namespace of its own, with a
# private copy of /etc, so the group the scripts add never reaches this machine.
set -euo pipefail

if [ "$(id -u)" != 0 ]; then
    echo "SKIP: the maintainer scripts run as root, and so must their test"
    exit 77
fi
if [ -z "${TAVREL_IN_NAMESPACE:-}" ]; then
    exec env TAVREL_IN_NAMESPACE=1 unshare --mount --propagation private -- "$0" "$@"
fi

postinst=$1
postrm=$2
store=$3
work=$(mktemp -d)
chmod 0755 "$work"
trap 'umount /etc 2>/dev/null || true; rm -rf "$work"' EXIT
cp -a /etc "$work/etc"
mount --bind "$work/etc" /etc

root="$work/root"
export DPKG_ROOT="$root"
dir="$root$(dirname "$store")"
db="$root$store"
names=(settings.db settings.db-wal settings.db-shm settings.db-journal)
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The file a planted link points at: another program's secret, which must stay as it is.
target="$work/secret"
fingerprint() {
    stat -c '%a %u %g %s' "$1"
    sha256sum <"$1"
}
fresh_target() {
    printf 'root:$6$secret:19000:0:99999:7:::\n' >"$target"
    chown root:root "$target"
    chmod 0600 "$target"
    before=$(fingerprint "$target")
}
expect_target_untouched() {
    if [ "$(fingerprint "$target")" != "$before" ]; then
        fail "$1: the target of the link changed: $(stat -c '%a %U:%G %s' "$target")"
    fi
}
expect_no_link_at() {
    if [ -L "$dir/$2" ]; then
        fail "$1: $2 is still a link"
    fi
}
plant() {
    rm -f "$dir/$1"
    ln -s "$target" "$dir/$1"
}
fresh_root() {
    rm -rf "$root"
    mkdir -p "$root/var/lib"
}
configure() {
    sh "$postinst" configure "$1" >/dev/null || fail "postinst configure '$1' failed"
}
purge() {
    sh "$postrm" remove >/dev/null || fail "postrm remove failed"
    sh "$postrm" purge >/dev/null || fail "postrm purge failed"
}
as_member() {
    setpriv --reuid=65534 --regid=65534 --groups="$(getent group tavrel | cut -d: -f3)" -- "$@"
}
as_other() {
    setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
}

# --- the layout ---------------------------------------------------------------------------
fresh_target
fresh_root
configure ""
[ "$(stat -c '%a %U %G' "$dir")" = "3775 root tavrel" ] ||
    fail "layout: the directory is $(stat -c '%a %U %G' "$dir")"
for name in settings.db settings.db-wal settings.db-shm; do
    [ "$(stat -c '%F %a %U %G' "$dir/$name")" = "regular empty file 664 root tavrel" ] ||
        fail "layout: $name is $(stat -c '%F %a %U %G' "$dir/$name")"
done
[ "$(find "$dir" -mindepth 1 | wc -l)" = 3 ] || fail "layout: more than the store in $dir"
# A member writes the store but cannot remove, rename or replace its files.
as_member test -w "$db" || fail "layout: a member may not write the store"
as_member sh -c "echo x >>'$db-wal'" || fail "layout: a member may not write the log"
truncate -s 0 "$db-wal"
for attack in "rm -f '$db'" "mv -f '$db' '$dir/moved'" "ln -sf '$target' '$db'" \
    "ln -sf '$target' '$db-wal'" "mv -f '$db-shm' '$dir/x'" "rm -f '$db-shm'"; do
    if as_member sh -c "$attack" 2>/dev/null; then
        fail "layout: a member could $attack"
    fi
done
for name in settings.db settings.db-wal settings.db-shm; do
    [ -f "$dir/$name" ] && [ ! -L "$dir/$name" ] || fail "layout: $name was replaced"
done
# Others may read the settings but write nothing.
as_other test -r "$db" || fail "layout: others may not read the store"
if as_other sh -c "echo x >>'$db'" 2>/dev/null; then
    fail "layout: others may write the store"
fi
# A configure of the same version again changes nothing the administrator made.
fresh_root
configure ""
chmod 0640 "$db"
configure "1.5-2"
[ "$(stat -c %a "$db")" = 640 ] || fail "layout: a reconfigure changed the store's mode"

# --- planted links ------------------------------------------------------------------------
for name in "${names[@]}"; do
    # An installation over a directory left behind (a store made by hand, or kept by a
    # purge because a member had left a file in it) with a link planted in it.
    for made_by_hand in no yes; do
        fresh_root
        mkdir -m 2777 -p "$dir"
        if [ "$made_by_hand" = yes ]; then
            : >"$db"
        fi
        fresh_target
        plant "$name"
        configure ""
        expect_target_untouched "install over a store made by hand: $made_by_hand, $name"
        expect_no_link_at "install over a store made by hand: $made_by_hand, $name" "$name"
    done

    # A purge with the link planted, then a reinstallation with it planted again.
    fresh_root
    configure ""
    as_member touch "$dir/notes"
    fresh_target
    plant "$name"
    purge
    expect_target_untouched "purge, $name"
    [ -d "$dir" ] || fail "purge, $name: the directory holding a member's file went"
    [ ! -e "$dir/$name" ] && [ ! -L "$dir/$name" ] || fail "purge, $name: $name stayed"
    plant "$name"
    configure ""
    expect_target_untouched "reinstall after purge, $name"
    expect_no_link_at "reinstall after purge, $name" "$name"

    # An upgrade from the version whose directory was neither sticky nor root's alone.
    fresh_root
    mkdir -p "$dir"
    chgrp tavrel "$dir"
    chmod 2775 "$dir"
    : >"$db"
    chgrp tavrel "$db"
    chmod 0664 "$db"
    fresh_target
    plant "$name"
    configure "1.5-1"
    expect_target_untouched "upgrade, $name"
    expect_no_link_at "upgrade, $name" "$name"
    [ "$(stat -c %a "$dir")" = 3775 ] || fail "upgrade, $name: the directory is $(stat -c %a "$dir")"

    # A reconfiguration of the same version does no work on the files at all.
    fresh_root
    configure ""
    fresh_target
    plant "$name"
    configure "1.5-2"
    expect_target_untouched "reconfigure, $name"
done

# --- companion files a member owns are made root's on upgrade ----------------------------
fresh_root
configure ""
rm -f "$db-wal" "$db-shm"
as_member touch "$db-wal" "$db-shm"
configure "1.5-1"
for name in settings.db-wal settings.db-shm; do
    [ "$(stat -c '%U %G %a' "$dir/$name")" = "root tavrel 664" ] ||
        fail "upgrade: $name is $(stat -c '%U %G %a' "$dir/$name")"
done

if [ "$failures" != 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all maintainer-script cases passed"
