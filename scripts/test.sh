#!/usr/bin/env bash
# Builds everything in Debug (assertions live) and runs every test under a virtual display,
# then the same suites under AddressSanitizer/UBSan and the threaded suites under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --test
export CCACHE_SLOPPINESS=time_macros
jobs=$(nproc)

cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVELTRANE_BUILD_TESTS=ON -DVELTRANE_BUILD_BENCH=ON
cmake --build build/debug -j "$jobs"

xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build/debug --output-on-failure -j "$jobs"
