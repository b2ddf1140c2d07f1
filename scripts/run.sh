#!/usr/bin/env bash
# Sets up, builds the program alone (no tests or benchmarks) and starts it
# from the current folder.
set -euo pipefail
here=$(pwd)
bash "$(dirname "$0")/setup.sh" --target brindlewick
cd "$here"
exec "$(dirname "$(readlink -f "$0")")/../build/brindlewick"
