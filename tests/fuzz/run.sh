#!/usr/bin/env bash
# Builds a fuzz target with clang and runs it for a bounded time.
# Usage: tests/fuzz/run.sh [seconds] [target] (default 60 s, profile_reader); the targets are
# profile_reader (seeds in corpus/) and net_msg (seeds in net_seeds.txt). Needs clang with
# libFuzzer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
target="${2:-profile_reader}"
build="$repo/build/fuzz"

if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: the fuzz target needs clang with libFuzzer" >&2
  exit 1
fi

case "$target" in
  profile_reader | net_msg) ;;
  *)
    echo "unknown fuzz target: $target (profile_reader or net_msg)" >&2
    exit 1
    ;;
esac

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" --target "${target}_fuzz"

# Grows into a scratch copy so the checked-in seeds stay as they are.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
case "$target" in
  profile_reader)
    cp "$here"/corpus/* "$work"/
    max_len=8192
    ;;
  net_msg)
    # One packet per line in hex; lines starting with # are comments.
    n=0
    while read -r line; do
      [[ -z "$line" || "$line" == \#* ]] && continue
      n=$((n + 1))
      printf '%b' "$(tr -d ' ' <<<"$line" | sed 's/../\\x&/g')" >"$work/seed_$n"
    done <"$here/net_seeds.txt"
    max_len=4096
    ;;
esac
"$build/${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
  -artifact_prefix="$build/${target}-" "$work"
