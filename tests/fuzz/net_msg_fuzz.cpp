// libFuzzer entry point for the peer message decoder: no packet may crash it, and whatever it
// accepts must write bytes that read back to a message writing the same bytes again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/net_msg.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere::net;
  const auto first = read_net_msg(std::span<const std::uint8_t>(data, size));
  if (!first.has_value()) {
    return 0;
  }
  std::vector<std::uint8_t> bytes;
  write_net_msg(*first, bytes);
  const auto second = read_net_msg(bytes);
  if (!second.has_value() || second->index() != first->index()) {
    __builtin_trap();
  }
  std::vector<std::uint8_t> again;
  write_net_msg(*second, again);
  if (again != bytes) {
    __builtin_trap();
  }
  return 0;
}
