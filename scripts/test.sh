#!/usr/bin/env bash
# Sets up, builds and runs every test offscreen, then shows the real program
# under a virtual display and takes a screenshot of it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/screenshot.sh build/screenshot.xwd
