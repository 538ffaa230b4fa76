// Broken invariants stop the program in every build, with file and line.
#pragma once

namespace eng::detail {
[[noreturn]] void check_failed(const char* file, int line, const char* condition,
                               const char* message);
}  // namespace eng::detail

// CHECK(cond, "message"): aborts with the message when cond is false. Only for
// invariants of our own code; expected failures are values.
#define CHECK(cond, message)                                             \
  do {                                                                   \
    if (!(cond)) [[unlikely]] {                                          \
      ::eng::detail::check_failed(__FILE__, __LINE__, #cond, (message)); \
    }                                                                    \
  } while (false)
