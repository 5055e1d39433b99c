#!/usr/bin/env bash
# The real program's answers on the terminal: --help and --version without any display,
# and an unknown option refused before a window opens.
#   command-line.sh PATH/TO/korvel
set -uo pipefail
program=${1:?usage: command-line.sh PATH/TO/korvel}
failures=0
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# "nothing" for an empty file, else a line of the file matches the pattern.
matches() {
    if [[ $1 == nothing ]]; then [[ ! -s $2 ]]; else grep -qE -- "$1" "$2"; fi
}

# expect NAME STATUS STDOUT-PATTERN STDERR-PATTERN -- ARGUMENTS...
expect() {
    local name=$1 status=$2 stdout=$3 stderr=$4
    shift 5
    # No display of any kind: a window could not open, so an answer proves it needs none.
    timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" >"$out" 2>"$err" </dev/null
    local got=$?
    if [[ $got -ne $status ]]; then
        echo "FAIL $name: exit status $got, expected $status"; cat "$err"; failures=$((failures + 1)); return
    fi
    if ! matches "$stdout" "$out"; then
        echo "FAIL $name: standard output is not /$stdout/:"; cat "$out"; failures=$((failures + 1)); return
    fi
    if ! matches "$stderr" "$err"; then
        echo "FAIL $name: standard error is not /$stderr/:"; cat "$err"; failures=$((failures + 1)); return
    fi
    echo "ok   $name"
}

expect "--help"          0 '^Aufruf: korvel \[OPTION …\] \[--\]' nothing -- --help
expect "-h after a name" 0 'Optionen:'                          nothing -- a.jpg -h
expect "--version"       0 '^Korvel [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' nothing -- --version
expect "-v"              0 '^© [0-9]{4} Tindel Software$'       nothing -- -v
expect "unknown option"  2 nothing '^korvel: Unbekannte Option „--rekursiv“\.$' -- --rekursiv /tmp
expect "missing value"   2 nothing '^korvel: Die Option „-style“ braucht einen Wert\.$' -- -style
expect "refusal says how to pass such a name" 2 nothing 'gehören hinter „--“' -- -Urlaub.jpg

# Nothing may be written where the help went: a full disk or a closed pipe is an error.
if "$program" --help >/dev/full 2>/dev/null; then
    echo "FAIL --help into a full disk reported success"; failures=$((failures + 1))
else
    echo "ok   --help into a full disk fails"
fi

echo "$failures failed"
[[ $failures -eq 0 ]]
