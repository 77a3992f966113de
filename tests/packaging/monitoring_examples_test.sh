#!/usr/bin/env bash
# The monitoring examples as the package installs them, each put where its first line says
# in the stock configuration of Debian 12's own package, in a Debian 12 root with the
# package installed: Nagios 4 and Icinga 2 load them (nagios4 -v, icinga2 daemon -C), NRPE
# answers check_nrpe -c check_tavrel with the check's report, and the cron line publishes a
# report in node_exporter's directory without changing that directory.
#
#   tests/packaging/monitoring_examples_test.sh DEB
#
# Exit status 77 (skipped) with the reason where no Debian root can be made here.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
deb=$(realpath "$1")
# shellcheck source=tests/packaging/debian_root.sh
source "$top/tests/packaging/debian_root.sh"

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

reason=$(debian_root_skip_reason)
[ -z "$reason" ] || skip "$reason"

work=$(mktemp -d /tmp/tavrel-monitoring-examples.XXXXXX)
cleanup() {
    debian_root_remove_overlay "$work/container"
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck disable=SC2086
cached=$(debian_root_cached "$deb" $debian_root_packages) ||
    skip "no Debian 12 root could be made (the archive is not reachable?)"
debian_root_overlay "$cached" "$work/container"
root="$work/container/root"
in_root() {
    systemd-nspawn -q --pipe --register=no --keep-unit --private-network -D "$root" "$@"
}
cp "$deb" "$root/root/tavrel.deb"
in_root dpkg -i /root/tavrel.deb >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
examples="$root/usr/share/doc/tavrel/examples"

# One location with a current copy.
mkdir -p "$root/srv/healthy"
echo copy >"$root/srv/healthy/report.dat"
in_root tavrel-config set FileName /report.dat FileNameCheckBox1 true \
    FileNameCheckBox2 false FileNameCheckBox3 false NumDayTooOld 5 \
    UNC1 /srv/healthy/ UNC1Bar True UNC2Bar False UNC3Bar False UNC4Bar False UNC5Bar False \
    UNC6Bar False UNC7Bar False UNC8Bar False UNC9Bar False UNC10Bar False >/dev/null

# Where each example's first line says it goes.
first_line() {
    head -n 1 "$examples/$1"
}
for example in nagios-tavrel.cfg nrpe-tavrel.cfg icinga2-tavrel.conf tavrel-textfile.cron \
    tavrel-textfile.service tavrel-textfile.timer tavrel-alerts.yml; do
    echo "$example: $(first_line "$example")"
    first_line "$example" | grep -q "Loads as it is" || fail "$example does not say where it goes"
done

# Nagios 4: the stock configuration loads, and loads with the example added.
in_root nagios4 -v /etc/nagios4/nagios.cfg >"$work/nagios-stock.log" 2>&1 ||
    { cat "$work/nagios-stock.log"; fail "the stock Nagios configuration does not load"; }
cp "$examples/nagios-tavrel.cfg" "$root/etc/nagios4/conf.d/"
in_root nagios4 -v /etc/nagios4/nagios.cfg >"$work/nagios.log" 2>&1 ||
    { cat "$work/nagios.log"; fail "Nagios does not load nagios-tavrel.cfg"; }
grep -E "Checked [0-9]+ services|Total (Warnings|Errors)" "$work/nagios.log" | sed 's/^ */nagios4 -v: /'
grep -q "Total Warnings: 0" "$work/nagios.log" || { cat "$work/nagios.log"; fail "Nagios warns"; }

# Icinga 2: loads with the example as it is (its services then apply to no host, which
# Icinga warns of), and with a host marked for them applies them without a warning.
cp "$examples/icinga2-tavrel.conf" "$root/etc/icinga2/conf.d/"
in_root icinga2 daemon -C >"$work/icinga-stock.log" 2>&1 ||
    { cat "$work/icinga-stock.log"; fail "Icinga 2 does not load icinga2-tavrel.conf"; }
cat >"$root/etc/icinga2/conf.d/tavrel-test-host.conf" <<'EOF'
object Host "fileserver" {
  check_command = "hostalive"
  address = "127.0.0.1"
  vars.tavrel = true
  vars.tavrel_ledger = true
}
EOF
in_root icinga2 daemon -C >"$work/icinga.log" 2>&1 ||
    { cat "$work/icinga.log"; fail "Icinga 2 does not load icinga2-tavrel.conf with a host for it"; }
if grep -E "warning/|critical/" "$work/icinga.log"; then
    fail "Icinga 2 warns about the configuration"
fi
for service in tavrel-copies tavrel-hourly-copies; do
    in_root icinga2 object list --type Service --name "fileserver!$service" \
        >"$work/icinga-objects.log" 2>&1
    grep -q "fileserver!$service" "$work/icinga-objects.log" ||
        { cat "$work/icinga-objects.log"; fail "Icinga 2 applies no $service service"; }
done
echo "icinga2 daemon -C: loads; the services tavrel-copies and tavrel-hourly-copies are applied"

# NRPE: the stock daemon with the example, asked by check_nrpe on the container's loopback.
cp "$examples/nrpe-tavrel.cfg" "$root/etc/nagios/nrpe.d/tavrel.cfg"
nrpe_answer=$(in_root sh -c '
    mkdir -p /run/nagios && chown nagios:nagios /run/nagios
    /usr/sbin/nrpe -c /etc/nagios/nrpe.cfg -f &
    nrpe=$!
    tries=0
    until /usr/lib/nagios/plugins/check_nrpe -H 127.0.0.1 >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ $tries -lt 600 ] || { echo "NRPE does not answer"; kill $nrpe; exit 9; }
        sleep 0.1
    done
    status=0
    /usr/lib/nagios/plugins/check_nrpe -H 127.0.0.1 -c check_tavrel -t 60 || status=$?
    echo "status $status"
    kill $nrpe
    wait $nrpe
    true') || fail "NRPE could not be run"
echo "check_nrpe -c check_tavrel: $nrpe_answer"
grep -q "^TAVREL OK" <<<"$nrpe_answer" && grep -q "^status 0$" <<<"$nrpe_answer" ||
    fail "NRPE does not answer with the check's report"

# cron: the line's command as cron runs it (/bin/sh -c, as root, cron's PATH).
command=$(grep -v '^#' "$examples/tavrel-textfile.cron" | grep . | cut -d ' ' -f 7-)
user=$(grep -v '^#' "$examples/tavrel-textfile.cron" | grep . | cut -d ' ' -f 6)
[ "$user" = root ] || fail "the cron line runs as $user"
in_root env -i PATH=/usr/bin:/bin HOME=/root /bin/sh -c "$command" ||
    fail "the cron line fails"
textfile="$root/var/lib/prometheus/node-exporter/tavrel.prom"
grep -qx "tavrel_check_success 1" "$textfile" || fail "the cron line publishes no report"
grep -q '^tavrel_copy_status{slot="1",.*status="current"} 1$' "$textfile" ||
    fail "the cron line's report does not show the copy"
listing=$(stat -c '%U:%G %a' "$root/var/lib/prometheus/node-exporter")
[ "$listing" = "root:root 755" ] || fail "the collector's directory is now $listing"
leftover=$(find "$root/var/lib/prometheus/node-exporter" -mindepth 1 ! -name tavrel.prom)
[ -z "$leftover" ] || fail "the cron line leaves $leftover"
# The check itself ran as prometheus: the store's reader is the only trace, so the line is
# read for it (scripts/package checks the same).
grep -q "setpriv --reuid=prometheus --regid=prometheus --init-groups" <<<"$command" ||
    fail "the cron line does not run the check as prometheus"
echo "cron line: tavrel.prom published in root:root 755 $(dirname "${textfile#"$root"}")"
