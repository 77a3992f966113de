#!/usr/bin/env bash
# The shipped textfile service and timer, installed as the examples say, run by a real
# systemd: a Debian 12 root booted with systemd-nspawn, with the package and Debian's
# prometheus-node-exporter installed, and one location on a share whose every call hangs
# (a FUSE file system of ours, mounted on this machine and bound into the container).
# Ten runs started by the timer must each end, be reported in the collector's directory and
# served by node_exporter; the unit must be inactive between runs; the dead share must keep
# no more than the bound of stuck helpers (two per file system and user).
#
#   tests/packaging/systemd_units_test.sh DEB
#
# Exit status 77 (skipped) with the reason where this machine cannot boot a container.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
deb=$(realpath "$1")
# shellcheck source=tests/packaging/debian_root.sh
source "$top/tests/packaging/debian_root.sh"

runs=10
stuck_bound=2

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*" >&2
    # What the container's systemd said of the unit, when it runs.
    if [ -n "${init:-}" ]; then
        nsenter -t "$init" -a journalctl -u tavrel-textfile.service --no-pager -n 60 >&2 || true
    fi
    exit 1
}

reason=$(debian_root_skip_reason)
[ -z "$reason" ] || skip "$reason"
[ -c /dev/fuse ] || skip "no /dev/fuse here, so no FUSE file system can be mounted"
pkg-config --exists fuse3 || skip "the FUSE 3 library (libfuse3-dev) is not installed"

work=$(mktemp -d /tmp/tavrel-systemd-units.XXXXXX)
slowfs_pid=""
nspawn_pid=""
cleanup() {
    set +e
    # The dead share first: its hung calls return, so the helpers and the container can end.
    if [ -n "$slowfs_pid" ]; then
        kill "$slowfs_pid" 2>/dev/null
        wait "$slowfs_pid" 2>/dev/null
    fi
    mountpoint -q "$work/dead" && umount -l "$work/dead"
    if [ -n "$nspawn_pid" ] && kill -0 "$nspawn_pid" 2>/dev/null; then
        kill -TERM "$nspawn_pid"
        wait "$nspawn_pid" 2>/dev/null
    fi
    debian_root_remove_overlay "$work/container"
    rm -rf "$work"
}
trap cleanup EXIT

# Waits for a condition (a command) without an upper bound that load could break: the
# generous limit only keeps a broken run from hanging for ever.
wait_for() {
    local what=$1
    shift
    local limit=$((SECONDS + 600))
    until "$@"; do
        [ $SECONDS -lt $limit ] || fail "$what: not within 600 s"
        sleep 0.2
    done
}

# shellcheck disable=SC2086
cached=$(debian_root_cached "$deb" $debian_root_packages) ||
    skip "no Debian 12 root could be made (the archive is not reachable?)"
debian_root_overlay "$cached" "$work/container"
root="$work/container/root"

# In the container, without booting it.
in_root() {
    systemd-nspawn -q --register=no --keep-unit --private-network -D "$root" "$@"
}
cp "$deb" "$root/root/tavrel.deb"
in_root dpkg -i /root/tavrel.deb >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
rm -f "$root/root/tavrel.deb"
# Only what this test is about starts when the container boots.
for unit in nagios4.service nagios-nrpe-server.service icinga2.service; do
    ln -sf /dev/null "$root/etc/systemd/system/$unit"
done

# The units exactly as shipped, installed as their comment says; only the timer's interval
# is shortened, in a drop-in, so that ten runs take a minute.
examples="$root/usr/share/doc/tavrel/examples"
cp "$examples/tavrel-textfile.service" "$examples/tavrel-textfile.timer" "$root/etc/systemd/system/"
mkdir -p "$root/etc/systemd/system/tavrel-textfile.timer.d"
cat >"$root/etc/systemd/system/tavrel-textfile.timer.d/interval.conf" <<'EOF'
[Timer]
OnBootSec=
OnBootSec=1s
OnUnitInactiveSec=2s
AccuracySec=100ms
EOF
mkdir -p "$root/etc/systemd/system/timers.target.wants"
ln -sf ../tavrel-textfile.timer "$root/etc/systemd/system/timers.target.wants/tavrel-textfile.timer"

# Two locations: slot 1 on the dead share, slot 2 a healthy local directory with a current
# copy; one file, a deadline of 2 s.
mkdir -p "$root/srv/healthy" "$root/srv/dead"
echo copy >"$root/srv/healthy/report.dat"
in_root tavrel-config set FileName /report.dat FileNameCheckBox1 true \
    FileNameCheckBox2 false FileNameCheckBox3 false \
    UNC1 /srv/dead/hung/ UNC1Bar True UNC2 /srv/healthy/ UNC2Bar True \
    UNC3Bar False UNC4Bar False UNC5Bar False UNC6Bar False UNC7Bar False UNC8Bar False \
    UNC9Bar False UNC10Bar False NumDayTooOld 5 LocationTimeout 2 >/dev/null

# The dead share, open to the service's user.
# shellcheck disable=SC2046
c++ -std=c++20 -O1 -I"$top" "$top/bench/slowfs.cpp" $(pkg-config --cflags --libs fuse3) -pthread \
    -o "$work/slowfs"
mkdir -p "$work/backing/hung" "$work/dead"
"$work/slowfs" "$work/backing" "$work/dead" --latency-ms 0 --allow-other --ready-fd 9 \
    9>"$work/ready" &
slowfs_pid=$!
wait_for "the dead share is mounted" test -s "$work/ready"

# Booted; the console goes to a log.
systemd-nspawn -q -b --register=no --keep-unit --private-network -D "$root" -M tavrel-units-test \
    --bind="$work/dead:/srv/dead" --console=passive >"$work/console.log" 2>&1 &
nspawn_pid=$!
container_init() {
    local pid
    for pid in $(pgrep -P "$nspawn_pid" 2>/dev/null); do
        if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = systemd ]; then
            echo "$pid"
            return 0
        fi
    done
    return 1
}
wait_for "the container starts" eval 'container_init >/dev/null'
init=$(container_init)
in_container() {
    nsenter -t "$init" -a "$@"
}
state=$(in_container systemctl is-system-running --wait || true)
echo "container: $state"
[ "$state" = running ] || [ "$state" = degraded ] || {
    cat "$work/console.log"
    skip "the container's systemd did not come up ($state)"
}

# The helpers left in the container (procps is not in a minimal root).
helpers_left() {
    in_container sh -c 'for comm in /proc/[0-9]*/comm; do cat "$comm" 2>/dev/null; done' |
        grep -c -x tavrel-prober || true
}
show() {
    in_container systemctl show tavrel-textfile.service -p "$1" --value
}
textfile=/var/lib/prometheus/node-exporter/tavrel.prom
timestamp() {
    in_container sed -n 's/^tavrel_check_timestamp_seconds //p' "$textfile" 2>/dev/null || true
}

# Each run: a new invocation that ends (the unit inactive again, not failed), reported in a
# renewed textfile. The unit's properties are read at once, so that what is asserted is
# what ended the wait, even when the next run starts right after.
last_invocation=""
last_timestamp=""
declare -A unit
new_run_ended() {
    local line
    unit=()
    while IFS='=' read -r name value; do
        unit[$name]=$value
    done < <(in_container systemctl show tavrel-textfile.service \
        -p InvocationID -p ActiveState -p Result -p ExecMainStatus)
    [ -n "${unit[InvocationID]}" ] && [ "${unit[InvocationID]}" != "$last_invocation" ] &&
        [ "${unit[ActiveState]}" != activating ] && [ "${unit[ActiveState]}" != deactivating ] &&
        line=$(timestamp) && [ -n "$line" ] && [ "$line" != "$last_timestamp" ] &&
        unit[timestamp]=$line
}
for run in $(seq 1 "$runs"); do
    wait_for "run $run ends" new_run_ended
    last_invocation=${unit[InvocationID]}
    last_timestamp=${unit[timestamp]}
    active=${unit[ActiveState]}
    result=${unit[Result]}
    status=${unit[ExecMainStatus]}
    helpers=$(helpers_left)
    echo "run $run: unit $active, result $result, check status $status, textfile at" \
        "$last_timestamp, $helpers helper(s) left"
    [ "$active" = inactive ] || fail "run $run: the unit is $active between runs"
    [ "$result" = success ] || fail "run $run: the unit's result is $result"
    [ "$status" = 2 ] || fail "run $run: the check's exit status is $status, not 2"
    report=$(in_container cat "$textfile")
    grep -q '^tavrel_check_success 1$' <<<"$report" || fail "run $run: no successful check"
    grep -q '^tavrel_copy_status{slot="1",.*status="unreachable"} 1$' <<<"$report" ||
        fail "run $run: the dead share is not reported unreachable"
    grep -q '^tavrel_copy_status{slot="2",.*status="current"} 1$' <<<"$report" ||
        fail "run $run: the healthy location is not reported current"
done

# The collector serves the report, read from the container's own loopback.
metrics=$(in_container bash -c 'exec 3<>/dev/tcp/127.0.0.1/9100 &&
    printf "GET /metrics HTTP/1.0\r\nHost: localhost\r\n\r\n" >&3 && cat <&3')
grep -q '^tavrel_copy_status{.*slot="1".*status="unreachable"} 1$' <<<"$metrics" ||
    fail "node_exporter does not serve the report"
grep -q '^node_textfile_mtime_seconds.*tavrel\.prom' <<<"$metrics" ||
    fail "node_exporter does not serve the textfile's time"
grep -q '^node_textfile_scrape_error 0$' <<<"$metrics" || fail "node_exporter cannot read it"
echo "node_exporter serves the report: $(grep -c '^tavrel_' <<<"$metrics") tavrel series"

# The collector's directory as the package of node_exporter made it, and no stray files in it.
listing=$(in_container stat -c '%U:%G %a' /var/lib/prometheus/node-exporter)
[ "$listing" = "root:root 755" ] || fail "the collector's directory is now $listing"
in_container ls -la /var/lib/prometheus/node-exporter

failures=$(in_container journalctl -u tavrel-textfile.service --no-pager | grep -c "Failed with result" || true)
[ "$failures" = 0 ] || fail "$failures run(s) of the unit failed"

# A dead share costs a bounded number of stuck helpers, however many runs there were.
helpers=$(helpers_left)
echo "stuck helpers after $runs runs: $helpers (bound $stuck_bound)"
[ "$helpers" -ge 1 ] || fail "no helper is stuck on the dead share: the test did not reach it"
# Their locks are in the unit's runtime directory, which outlived the runs: the service's
# user's alone, one file per file system and slot.
locks=$(in_container stat -c '%U %a' /run/tavrel-check) || fail "no /run/tavrel-check"
echo "/run/tavrel-check ($locks): $(in_container ls /run/tavrel-check | tr '\n' ' ')"
[ "$locks" = "prometheus 700" ] || fail "/run/tavrel-check is $locks"
in_container ls /run/tavrel-check | grep -q '^fs-[0-9]*-[0-9]*-' || fail "no lock in /run/tavrel-check"

# The sandbox as this systemd rates it.
exposure=$(in_container systemd-analyze security --no-pager tavrel-textfile.service |
    sed -n 's/.*Overall exposure level for tavrel-textfile.service: \([0-9.]*\).*/\1/p')
echo "systemd-analyze security: $exposure"
awk -v e="$exposure" 'BEGIN { exit !(e != "" && e < 3) }' ||
    fail "the service's exposure is ${exposure:-unknown}, not below 3"

# A run that fails fails the unit. The timer stops first, so that only these runs start.
in_container systemctl stop tavrel-textfile.timer
wait_for "the last timer run ends" eval '[ "$(show ActiveState)" = inactive ]'
before=$(in_container cat "$textfile")
# The check cannot run (it cannot read the store): status 3, published as such. The
# service's user is no member of group tavrel, so it reads the readers' copy of the store.
in_container chmod 0600 /var/lib/tavrel/settings.db.readers
in_container systemctl start tavrel-textfile.service && fail "a check that could not run succeeded"
in_container chmod 0664 /var/lib/tavrel/settings.db.readers
echo "a check that cannot run: unit $(show ActiveState), result $(show Result), status $(show ExecMainStatus)"
[ "$(show ActiveState)" = failed ] && [ "$(show ExecMainStatus)" = 3 ] ||
    fail "a check that could not run did not fail the unit"
in_container grep -qx 'tavrel_check_success 0' "$textfile" ||
    fail "a check that could not run is not reported as such"
in_container systemctl reset-failed tavrel-textfile.service
# A run that writes nothing (here a program in place of the check that prints nothing and
# succeeds) fails the unit and leaves the last report in place.
in_container systemctl start tavrel-textfile.service || fail "the check does not run again"
before=$(in_container cat "$textfile")
mkdir -p "$root/etc/systemd/system/tavrel-textfile.service.d"
printf '[Service]\nExecStart=\nExecStart=/bin/true\n' \
    >"$root/etc/systemd/system/tavrel-textfile.service.d/silent.conf"
in_container systemctl daemon-reload
# The step that publishes fails after the start itself succeeded: the unit fails all the same.
in_container systemctl start tavrel-textfile.service || true
wait_for "the run that wrote nothing ends" eval '[ "$(show ActiveState)" != deactivating ]'
echo "a run that writes nothing: unit $(show ActiveState), result $(show Result)"
[ "$(show ActiveState)" = failed ] || fail "a run that wrote nothing did not fail the unit"
[ "$(in_container cat "$textfile")" = "$before" ] || fail "a run that wrote nothing changed the report"
rm "$root/etc/systemd/system/tavrel-textfile.service.d/silent.conf"

# Last, as it holds only where the lock is kept where every run sees it (the unit's runtime
# directory): the ten runs left no more than the bound of stuck helpers.
[ "$helpers" -le "$stuck_bound" ] || fail "$helpers stuck helpers after $runs runs, more than $stuck_bound"

echo "systemd units: $runs timer runs, each reported; $helpers stuck helper(s)"
