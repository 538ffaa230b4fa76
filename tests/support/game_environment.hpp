// The environment for tests that start several game programs at once.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <string>

namespace quillmere::test {

// Mesa's software renderer on the drawing thread only: with several programs sharing the
// machine, a rasterizer thread per core in each of them oversubscribes it.
inline constexpr const char* SINGLE_THREADED_SOFTWARE_GL = "LP_NUM_THREADS=0";

// No window server, no sound device, no profile written, software GL on one thread, and no leak
// check in the games: Mesa keeps allocations past exit (as in the GL tests); the sanitizer runs
// of the real program check the game's own leaks with the driver kept mapped.
inline void use_headless_game_environment() {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  ::setenv("LP_NUM_THREADS", "0", 1);
  ::setenv("QUILLMERE_RENDER_QUALITY", "low", 1);
  ::unsetenv("APPDATA");
  const char* asan = std::getenv("ASAN_OPTIONS");
  ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
}

}  // namespace quillmere::test
