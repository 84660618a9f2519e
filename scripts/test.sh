#!/usr/bin/env bash
# Set up, build and run the whole test suite (ctest). With SANITIZE=1 also a Debug build
# under AddressSanitizer and UndefinedBehaviorSanitizer, with shared libraries so that the
# instrumented engine and game are on disk once rather than once per test program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/setup.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"
if [[ "${SANITIZE:-0}" == 1 ]]; then
  "$root/scripts/setup.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DIRONHAWK_SANITIZE=ON -DIRONHAWK_BENCH=OFF \
    -DBUILD_SHARED_LIBS=ON
  # A test that fails here is run once more before the pass fails: on a loaded 2-core machine
  # the windowed children have once hung here and nowhere else. Both attempts stay in the log.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" --repeat until-pass:2
fi
