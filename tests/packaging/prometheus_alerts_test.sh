#!/usr/bin/env bash
# The shipped alerting rules in the real Prometheus, on what the real node_exporter serves
# from textfiles that the real tavrel-check wrote: three machines, each a node_exporter with
# a textfile directory of its own, scraped every second:
#   findings  a current, an old and a missing copy, and a location that does not exist
#   failed    a check that could not run (a settings store that is not there)
#   stale     a report last renewed an hour ago
# Every shipped alert must fire, each for the machine and copy it is about, and no other.
#
#   tests/packaging/prometheus_alerts_test.sh ROOT RULES
# ROOT holds the installed programs (ROOT/usr/bin/tavrel-check, as the package extracts).
# Runs in a network namespace of its own, so its ports meet no one else's. Exit status 77
# (skipped) where Prometheus, node_exporter or the namespace are missing.
set -euo pipefail
root=$(realpath "$1")
rules=$(realpath "$2")

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

if [ -z "${TAVREL_IN_NETNS:-}" ]; then
    for tool in prometheus prometheus-node-exporter curl ip unshare; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    [ "$(id -u)" -eq 0 ] || skip "a network namespace of its own needs root"
    exec env TAVREL_IN_NETNS=1 unshare --net -- "$0" "$@"
fi
ip link set lo up

work=$(mktemp -d /tmp/tavrel-prometheus-alerts.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

check="$root/usr/bin/tavrel-check"
config="$root/usr/bin/tavrel-config"

# The findings machine's locations.
mkdir -p "$work/copies/current" "$work/copies/old" "$work/copies/missing"
echo copy >"$work/copies/current/copy.dat"
echo copy >"$work/copies/old/copy.dat"
touch -d "30 days ago" "$work/copies/old/copy.dat"
"$config" --settings "$work/findings.db" set FileName /copy.dat FileNameCheckBox1 true \
    FileNameCheckBox2 false FileNameCheckBox3 false NumDayTooOld 5 \
    UNC1 "$work/copies/current/" UNC2 "$work/copies/old/" UNC3 "$work/copies/missing/" \
    UNC4 "$work/copies/nowhere/" \
    UNC1Bar True UNC2Bar True UNC3Bar True UNC4Bar True UNC5Bar False UNC6Bar False \
    UNC7Bar False UNC8Bar False UNC9Bar False UNC10Bar False >/dev/null
"$config" --settings "$work/current.db" set FileName /copy.dat FileNameCheckBox1 true \
    FileNameCheckBox2 false FileNameCheckBox3 false NumDayTooOld 5 UNC1 "$work/copies/current/" \
    UNC1Bar True UNC2Bar False UNC3Bar False UNC4Bar False UNC5Bar False UNC6Bar False \
    UNC7Bar False UNC8Bar False UNC9Bar False UNC10Bar False >/dev/null

# Each machine's report, written as the shipped cron line and service publish it.
report() {
    local machine=$1
    shift
    mkdir -p "$work/textfiles/$machine"
    local status=0
    "$check" --format prometheus "$@" --output "$work/textfiles/$machine/tavrel.prom" \
        >/dev/null || status=$?
    echo "$machine: tavrel-check exit status $status"
}
report findings --settings "$work/findings.db"
report failed --settings "$work/no-such-store.db"
report stale --settings "$work/current.db"
# Renewed last an hour ago: the report's own time and the file's.
stale="$work/textfiles/stale/tavrel.prom"
then=$(($(date +%s) - 3600))
sed -i "s/^tavrel_check_timestamp_seconds .*/tavrel_check_timestamp_seconds $then/" "$stale"
touch -d "@$then" "$stale"

targets=""
port=9101
for machine in findings failed stale; do
    prometheus-node-exporter --web.listen-address="127.0.0.1:$port" \
        --collector.disable-defaults --collector.textfile \
        --collector.textfile.directory="$work/textfiles/$machine" >"$work/$machine.log" 2>&1 &
    pids+=($!)
    targets+="      - targets: ['127.0.0.1:$port']
        labels: {machine: $machine}
"
    port=$((port + 1))
done
cat >"$work/prometheus.yml" <<EOF
global:
  scrape_interval: 1s
  evaluation_interval: 1s
rule_files:
  - $rules
scrape_configs:
  - job_name: node
    static_configs:
$targets
EOF
prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/data" \
    --web.listen-address=127.0.0.1:9090 >"$work/prometheus.log" 2>&1 &
pids+=($!)

# The alerts firing now, one line each: name, machine, path, file.
firing() {
    curl -sf http://127.0.0.1:9090/api/v1/alerts | python3 -c '
import json, sys
for alert in json.load(sys.stdin)["data"]["alerts"]:
    if alert["state"] == "firing":
        labels = alert["labels"]
        print(labels["alertname"], labels.get("machine", "-"), labels.get("path", "-"),
              labels.get("file", "-"))
' | sort
}
expected=$(sort <<EOF
TavrelCheckFailed failed - -
TavrelCopyMissing findings $work/copies/missing/ /copy.dat
TavrelCopyOld findings $work/copies/old/ /copy.dat
TavrelLocationUnreachable findings $work/copies/nowhere/ -
TavrelTextfileStale stale - -
EOF
)
# Waits for every expected alert, without an upper bound that load could break: the generous
# limit only keeps a broken run from hanging for ever.
limit=$((SECONDS + 300))
until [ "$(firing 2>/dev/null)" = "$expected" ]; do
    if [ $SECONDS -ge $limit ]; then
        echo "expected:"
        echo "$expected"
        echo "firing:"
        firing || true
        tail -n 20 "$work/prometheus.log"
        fail "Prometheus did not fire the shipped alerts as expected"
    fi
    sleep 0.5
done
echo "Prometheus fires:"
firing | sed 's/^/  /'
