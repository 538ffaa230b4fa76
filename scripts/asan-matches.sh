#!/usr/bin/env bash
# Plays a short practice match of every mode in the real program built with the asan preset,
# under Xvfb with software GL and no sound device; fails on an unclean exit or any sanitizer
# report. Usage: scripts/asan-matches.sh [seconds per run, default 120]
set -euo pipefail
cd "$(dirname "$0")/.."
limit="${1:-120}"
program=build/asan/src/app/quillmere
if [ ! -x "$program" ]; then
  echo "$program not found: build the asan preset first" >&2
  exit 1
fi
# Mesa's llvmpipe unloads its driver before the leak check, which would leave the driver's
# blocks in an unknown module; the preloaded helper keeps the driver mapped until exit, so its
# globals still reach them (libasan must come first in the preload list).
driver="/usr/lib/$(g++ -print-multiarch)/dri/swrast_dri.so"
keeper=build/asan/keep_gl_driver.so
g++ -std=c++20 -Wall -Wextra -Werror -O1 -shared -fPIC -o "$keeper" tests/asan/keep_gl_driver.cpp
asan_runtime="$(ldd "$program" | awk '/libasan/ { print $3 }')"
if [ ! -f "$driver" ] || [ ! -f "$asan_runtime" ]; then
  echo "need Mesa's $driver and the asan runtime of $program" >&2
  exit 1
fi
export QUILLMERE_KEEP_GL_DRIVER="$driver"
# The asan test preset's options, and its suppressions for third-party leaks.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QUILLMERE_RENDER_QUALITY=low
export GALLIUM_DRIVER=llvmpipe
export SDL_AUDIODRIVER=dummy
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
failed=0
play() {
  timeout --kill-after=10 "$limit" xvfb-run -a -s "-screen 0 1280x720x24" \
    env LD_PRELOAD="$asan_runtime:$PWD/$keeper" \
    "$program" --practice --mode "$1" --duration 5 --auto-exit --no-save >"$2" 2>&1
}
for mode in paint knockout outposts hotspot harvest; do
  log="$logs/$mode.log"
  status=0
  play "$mode" "$log" || status=$?
  # The leak checker's own thread-stopping step sometimes crashes at exit under load ("Tracer
  # caught signal"): that is the tool failing before it looked, not a finding, so play the
  # mode once more. A report or any other failure counts at once.
  if [ "$status" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
    ! grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer" "$log"; then
    echo "asan match $mode: the leak checker failed to run; playing it again" >&2
    grep -m1 "Tracer caught signal" "$log" >&2 || true
    status=0
    play "$mode" "$log" || status=$?
  fi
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
