#!/usr/bin/env bash
# Starts the program under Xvfb in a scratch folder with scratch settings,
# checks that its main window is on the screen, saves a screenshot to $1 and
# closes the program the ordinary way.
set -euo pipefail
out=$(readlink -f "${1:-screenshot.xwd}")
binary=$(readlink -f "$(dirname "$0")/../build/brindlewick")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/start"

XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    cd "$2"
    "$1" & pid=$!
    for _ in $(seq 100); do
        xwininfo -root -tree | grep -q "\"Brindlewick\"" && break
        sleep 0.1
    done
    sleep 2   # the first tick opens the cover
    xwininfo -root -tree | grep -q "\"Brindlewick\"" || { echo "no main window"; kill $pid; exit 1; }
    xwd -root -silent > "$3"
    kill -TERM $pid
    wait $pid
' _ "$binary" "$scratch/start" "$out"
test -s "$out"
test -s "$scratch/config/Oskel/Brindlewick.reg"
echo "screenshot: $out"
