#!/usr/bin/env bash
# Sets up and builds (scripts/bootstrap.sh), then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cd build
ctest --output-on-failure -j"$(nproc)"
