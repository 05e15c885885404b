#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/
# and runs every test there: a memory error, a leak from the program's own code or undefined
# behaviour fails the test that meets it. Arguments go to ctest (for example -R ApplyOut).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tools/setup/deps.sh
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# The build runs its own tools (the database builder, the template packer): they are checked too.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tools/sanitize/lsan.supp:print_suppressions=0"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENDAL_SANITIZE=ON -DQUENDAL_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build build-asan --parallel
export QT_QPA_PLATFORM=offscreen
cd build-asan
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
