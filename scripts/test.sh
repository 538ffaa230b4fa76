#!/usr/bin/env bash
# Installs what is missing, builds one preset (default: release) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
bash scripts/build.sh "$preset"
ctest --preset "$preset" -j "$(nproc)" -LE process
# The multi-process tests time real connections between game programs: they run after the
# rest, so the other suites' load does not stretch their frames past their bounds.
ctest --preset "$preset" -j 3 -L process
