#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program and starts it on the bundled database.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The program, its libraries, its database and its templates; the tests and benchmarks are
# left to test.sh.
cmake --build build --parallel --target Quendal document_templates workbook_templates
exec build/Quendal/Quendal "$@"
