#!/usr/bin/env bash
# Builds the profile reader fuzz target with clang and runs it for a bounded time.
# Usage: tests/fuzz/run.sh [seconds] (default 60). Needs clang with libFuzzer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
build="$repo/build/fuzz"

if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: the fuzz target needs clang with libFuzzer" >&2
  exit 1
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" --target profile_reader_fuzz

# Grows into a scratch copy so the checked-in seeds stay as they are.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here"/corpus/* "$work"/
"$build/profile_reader_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -artifact_prefix="$build/" "$work"
