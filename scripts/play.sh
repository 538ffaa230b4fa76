#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game.
# Arguments are passed to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release
exec build/release/src/app/quillmere "$@"
