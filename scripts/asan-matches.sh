#!/usr/bin/env bash
# Plays a short practice match of every mode in the real program built with the asan preset,
# under Xvfb with software GL and no sound device; fails on an unclean exit or any sanitizer
# report. Usage: scripts/asan-matches.sh [seconds per run, default 240]
set -euo pipefail
cd "$(dirname "$0")/.."
limit="${1:-240}"
program=build/asan/src/app/quillmere
if [ ! -x "$program" ]; then
  echo "$program not found: build the asan preset first" >&2
  exit 1
fi
# The asan test preset's options, and its suppressions for third-party leaks.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QUILLMERE_RENDER_QUALITY=low
# Mesa's softpipe rather than llvmpipe: llvmpipe leaves two blocks in its driver, which is
# unloaded before the leak check, so no suppression can name it.
export GALLIUM_DRIVER=softpipe
export SDL_AUDIODRIVER=dummy
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
failed=0
for mode in paint knockout outposts hotspot harvest; do
  log="$logs/$mode.log"
  status=0
  timeout --kill-after=10 "$limit" xvfb-run -a -s "-screen 0 1280x720x24" \
    "$program" --practice --mode "$mode" --duration 5 --auto-exit --no-save >"$log" 2>&1 ||
    status=$?
  if [ "$status" -ne 0 ] ||
    grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer" "$log"; then
    echo "asan match $mode: failed (exit $status)" >&2
    cat "$log" >&2
    failed=1
  else
    echo "asan match $mode: clean"
  fi
done
exit "$failed"
