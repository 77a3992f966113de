#!/usr/bin/env bash
# The package's maintainer scripts against a temporary root: the store's layout they make,
# and, for whatever a member may have planted at each name the scripts touch (a link, a
# directory, a pipe, a file of their own), that no installation, reinstallation, upgrade,
# reconfiguration, removal or purge fails, touches a link's target or leaves a store file
# that is not root's.
#   maintainer_scripts_test.sh POSTINST POSTRM STORE_FILE
# Runs as root (it changes owners and groups) in a mount namespace of its own, with a
# private copy of /etc, so the group the scripts add never reaches this machine.
set -euo pipefail

if [ "$(id -u)" != 0 ]; then
    echo "SKIP: the maintainer scripts run as root, and so must their test"
    exit 77
fi
if [ -z "${TAVREL_IN_NAMESPACE:-}" ]; then
    # A chroot or a container without the right to make mount namespaces cannot run it.
    if ! why=$(unshare --mount --propagation private -- true 2>&1); then
        echo "SKIP: no mount namespace of its own can be made here: $why"
        exit 77
    fi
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
names=(settings.db settings.db-wal settings.db-shm settings.db-journal settings.db.readers
    .tavrel-new.planted)
store_files=(settings.db settings.db-wal settings.db-shm settings.db.readers)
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
# Every store file a regular file of root's, group tavrel, with the package's mode.
expect_store_owned_by_root() {
    local name want
    for name in "${store_files[@]}"; do
        want="regular file 0 tavrel"
        [ "$(stat -c '%F %u %G' "$dir/$name" 2>/dev/null | sed 's/regular empty file/regular file/')" = "$want" ] ||
            fail "$1: $name is $(stat -c '%F %U %G %a' "$dir/$name" 2>&1)"
    done
    [ "$(stat -c '%U %G %a' "$dir")" = "root tavrel 755" ] ||
        fail "$1: the directory is $(stat -c '%U %G %a' "$dir")"
    if [ -e "$dir/settings.db-journal" ] || [ -L "$dir/settings.db-journal" ]; then
        fail "$1: a journal that is not root's stayed"
    fi
}
# Plants one thing at a name: a link to the target, a directory with a file in it, a
# named pipe, or a file of the member's own.
plant() {
    local name=$1 kind=$2
    rm -rf "${dir:?}/$name"
    case $kind in
    link) ln -s "$target" "$dir/$name" ;;
    dir) mkdir "$dir/$name" && touch "$dir/$name/inside" && chown -R 65534 "$dir/$name" ;;
    fifo) mkfifo "$dir/$name" && chown 65534 "$dir/$name" ;;
    file) printf 'planted' >"$dir/$name" && chown 65534:65534 "$dir/$name" ;;
    esac
}
fresh_root() {
    rm -rf "$root"
    mkdir -p "$root/var/lib"
}
configure() {
    timeout 60 sh "$postinst" configure "$1" >/dev/null 2>&1 || fail "postinst configure '$1' failed"
}
purge() {
    timeout 60 sh "$postrm" remove >/dev/null 2>&1 || fail "postrm remove failed"
    timeout 60 sh "$postrm" purge >/dev/null 2>&1 || fail "postrm purge failed"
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
[ "$(stat -c '%a %U %G' "$dir")" = "755 root tavrel" ] ||
    fail "layout: the directory is $(stat -c '%a %U %G' "$dir")"
for name in settings.db settings.db-wal settings.db-shm; do
    [ "$(stat -c '%F %a %U %G' "$dir/$name")" = "regular empty file 660 root tavrel" ] ||
        fail "layout: $name is $(stat -c '%F %a %U %G' "$dir/$name")"
done
[ "$(stat -c '%F %a %U %G' "$dir/settings.db.readers")" = "regular empty file 664 root tavrel" ] ||
    fail "layout: the readers' copy is $(stat -c '%F %a %U %G' "$dir/settings.db.readers")"
[ "$(find "$dir" -mindepth 1 | wc -l)" = 4 ] || fail "layout: more than the store in $dir"
# A member writes the store but cannot make, remove, rename or replace a file in it.
as_member test -w "$db" || fail "layout: a member may not write the store"
as_member sh -c "echo x >>'$db-wal'" || fail "layout: a member may not write the log"
as_member sh -c "echo x >>'$db.readers'" || fail "layout: a member may not write the readers' copy"
truncate -s 0 "$db-wal" "$db.readers"
for attack in "rm -f '$db'" "mv -f '$db' '$dir/moved'" "ln -sf '$target' '$db'" \
    "ln -sf '$target' '$db-wal'" "mv -f '$db-shm' '$dir/x'" "rm -f '$db-shm'" \
    "mkdir '$db-journal'" "mkfifo '$db-journal'" "touch '$dir/notes'"; do
    if as_member sh -c "$attack" 2>/dev/null; then
        fail "layout: a member could $attack"
    fi
done
for name in settings.db settings.db-wal settings.db-shm; do
    [ -f "$dir/$name" ] && [ ! -L "$dir/$name" ] || fail "layout: $name was replaced"
done
# Others may open none of the live files (no lock of theirs can reach a writer), and read
# the readers' copy.
for name in settings.db settings.db-wal settings.db-shm; do
    if as_other test -r "$dir/$name"; then
        fail "layout: others may read $name"
    fi
done
as_other test -r "$db.readers" || fail "layout: others may not read the readers' copy"
if as_other sh -c "echo x >>'$db.readers'" 2>/dev/null; then
    fail "layout: others may write the readers' copy"
fi
# A configure of the same version again changes nothing the administrator made.
fresh_root
configure ""
chmod 0640 "$db"
configure "1.5-3"
[ "$(stat -c %a "$db")" = 640 ] || fail "layout: a reconfigure changed the store's mode"

# --- a store removed by hand comes back at the next configuration -------------------------
fresh_root
configure ""
sh "$postrm" remove >/dev/null
rm -rf "$dir"
configure "1.5-3"
expect_store_owned_by_root "reinstall after the store was removed"

# --- what a build from source run as root left is taken over -----------------------------
fresh_root
mkdir -p "$dir"
chmod 0755 "$dir"
printf 'store made by a build' >"$db"
chmod 0644 "$db"
configure ""
expect_store_owned_by_root "install over a build's store"
[ "$(stat -c %a "$db")" = 660 ] || fail "install over a build's store: the mode is $(stat -c %a "$db")"
[ "$(cat "$db")" = "store made by a build" ] || fail "install over a build's store: contents lost"

# --- whatever is planted, at every name, at every step ------------------------------------
for name in "${names[@]}"; do
    for kind in link dir fifo file; do
        case="$kind at $name"
        # An installation over a directory left behind (a store made by hand, or kept by a
        # purge because a member had left a file in it) with something planted in it.
        for made_by_hand in no yes; do
            fresh_root
            mkdir -m 2777 -p "$dir"
            if [ "$made_by_hand" = yes ] && [ "$name" != settings.db ]; then
                : >"$db"
            fi
            fresh_target
            plant "$name" "$kind"
            configure ""
            expect_target_untouched "install, store made by hand: $made_by_hand, $case"
            expect_no_link_at "install, store made by hand: $made_by_hand, $case" "$name"
            expect_store_owned_by_root "install, store made by hand: $made_by_hand, $case"
        done

        # An upgrade from each older layout: the directory neither sticky nor root's alone
        # (1.5-1), or set-group-ID and sticky with the group's write (1.5-2).
        for old in 1.5-1 1.5-2; do
            fresh_root
            mkdir -p "$dir"
            chgrp tavrel "$dir" 2>/dev/null || true
            if [ "$old" = 1.5-1 ]; then chmod 2775 "$dir"; else chmod 3775 "$dir"; fi
            if [ "$name" != settings.db ]; then
                : >"$db"
                chmod 0664 "$db"
            fi
            fresh_target
            plant "$name" "$kind"
            configure "$old"
            expect_target_untouched "upgrade from $old, $case"
            expect_no_link_at "upgrade from $old, $case" "$name"
            expect_store_owned_by_root "upgrade from $old, $case"
        done

        # A reconfiguration of the same version over something only root could have put
        # there still leaves every store file root's.
        fresh_root
        configure ""
        fresh_target
        plant "$name" "$kind"
        configure "1.5-3"
        expect_target_untouched "reconfigure, $case"
        expect_no_link_at "reconfigure, $case" "$name"
        expect_store_owned_by_root "reconfigure, $case"

        # A removal, then a purge, with it planted; then a reinstallation with it planted
        # again.
        fresh_root
        configure ""
        touch "$dir/notes"
        fresh_target
        plant "$name" "$kind"
        purge
        expect_target_untouched "purge, $case"
        [ -d "$dir" ] || fail "purge, $case: the directory holding another file went"
        [ ! -e "$dir/$name" ] && [ ! -L "$dir/$name" ] || fail "purge, $case: $name stayed"
        plant "$name" "$kind"
        configure ""
        expect_target_untouched "reinstall after purge, $case"
        expect_no_link_at "reinstall after purge, $case" "$name"
        expect_store_owned_by_root "reinstall after purge, $case"
    done
done

# --- files a member owns are made root's, with their contents -------------------------
fresh_root
mkdir -p "$dir"
chgrp tavrel "$dir"
chmod 3775 "$dir"
for name in settings.db settings.db-wal settings.db-shm; do
    as_member sh -c "printf 'kept' >'$dir/$name'"
done
configure "1.5-2"
for name in settings.db settings.db-wal settings.db-shm; do
    [ "$(stat -c '%U %G %a' "$dir/$name")" = "root tavrel 660" ] ||
        fail "upgrade: $name is $(stat -c '%U %G %a' "$dir/$name")"
    [ "$(cat "$dir/$name")" = kept ] || fail "upgrade: the contents of $name were lost"
done

if [ "$failures" != 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all maintainer-script cases passed"
