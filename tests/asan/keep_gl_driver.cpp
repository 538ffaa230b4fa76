// Preloaded into the asan matches of the real program (scripts/asan-matches.sh): opens the
// software GL driver named by QUILLMERE_KEEP_GL_DRIVER with RTLD_NODELETE before the program
// starts, so Mesa's dlclose leaves it mapped until exit. Unloaded, the driver's globals no longer
// reach the blocks it keeps, and LeakSanitizer reports them in an unknown module that no
// suppression can name; mapped, they are reachable and nothing of the driver is suppressed.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void keep_gl_driver_mapped() {
  const char* driver = std::getenv("QUILLMERE_KEEP_GL_DRIVER");
  if (driver == nullptr || *driver == '\0') {
    std::fprintf(stderr, "keep_gl_driver: QUILLMERE_KEEP_GL_DRIVER is not set\n");
    std::_Exit(1);
  }
  // The handle is never closed: the driver stays mapped whatever Mesa does with its own.
  if (dlopen(driver, RTLD_NOW | RTLD_NODELETE) == nullptr) {
    std::fprintf(stderr, "keep_gl_driver: %s\n", dlerror());
    std::_Exit(1);
  }
}

}  // namespace
