#!/usr/bin/env bash
# The manual pages as installed: man renders each without a warning, all carry one date and
# one version, each names the other two under SEE ALSO, and the synopses render with the
# spaces they are written with. 77 (skipped) where man is missing.
#   manual_pages_test.sh VERSION PAGE...
set -uo pipefail
version=$1
shift
if ! command -v man >/dev/null; then
    echo "man is not installed (man-db); the manual pages cannot be rendered here"
    exit 77
fi
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
dates=()
for page in "$@"; do
    name=$(basename "$page" .1)
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$name: man warns: $warnings"
    th=$(grep -m1 '^\.TH' "$page")
    date=$(printf '%s\n' "$th" | sed -n 's/^\.TH [^ ]* [0-9] "\([^"]*\)".*/\1/p')
    [ -n "$date" ] || fail "$name: no date in '$th'"
    dates+=("$date")
    case $th in
        *"\"Tavrel $version\""*) ;;
        *) fail "$name: '$th' does not name Tavrel $version" ;;
    esac
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
    see_also=$(printf '%s\n' "$rendered" | sed -n '/^SEE ALSO/,/^[A-Z]/p')
    for other in tavrel tavrel-check tavrel-config; do
        [ "$other" = "$name" ] && continue
        grep -q "$other(1)" <<<"$see_also" || fail "$name: SEE ALSO omits $other(1)"
    done
    # Every page offers both spellings of help and version. (Searched in a here-string: a
    # grep -q at the end of a pipe may stop reading before the page is written, and the
    # writer's broken pipe would then fail the pipeline.)
    for option in -h --help -V --version; do
        grep -q -- "$option\b" <<<"$rendered" || fail "$name: $option is not described"
    done
    if [ "$name" = tavrel-config ]; then
        for words in "set NAME VALUE [NAME VALUE ...]" "unset NAME [NAME ...]"; do
            [ "$(printf '%s\n' "$rendered" | grep -cF -- "$words")" -ge 2 ] ||
                fail "$name: '$words' is not rendered in the synopsis and the commands"
        done
    fi
    echo "checked: $name ($date)"
done
for date in "${dates[@]}"; do
    [ "$date" = "${dates[0]}" ] || fail "the pages carry different dates: ${dates[*]}"
done
exit "$failed"
