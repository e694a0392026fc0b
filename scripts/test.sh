#!/usr/bin/env bash
# Sets up and builds with the tests (scripts/bootstrap.sh tests), then runs every test; then the
# web page's tests in headless Chromium (scripts/web.sh --test sets up and builds what they need).
# A compiler warning on the project's own code fails the build here (PC98_WERROR).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh tests -DPC98_WERROR=ON
(cd build && ctest --progress --output-on-failure -j"${JOBS:-$(nproc)}")
PC98_WERROR=ON scripts/web.sh --test
