// Reports a broken invariant on standard error and aborts.
#include "eng/core/check.hpp"

#include <cstdio>
#include <cstdlib>

namespace eng::detail {

void check_failed(const char* file, int line, const char* condition, const char* message) {
  std::fprintf(stderr, "%s:%d: CHECK(%s) failed: %s\n", file, line, condition, message);
  std::fflush(stderr);
  std::abort();
}

}  // namespace eng::detail
