#!/usr/bin/env bash
# Sets up, builds and starts the viewer from the current folder.
set -euo pipefail
here=$(pwd)
bash "$(dirname "$0")/setup.sh"
cd "$here"
exec "$(dirname "$(readlink -f "$0")")/../build/brindlewick"
