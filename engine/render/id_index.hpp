// A map from asset ids to dense slot numbers with open addressing: the
// renderer looks up two ids per draw each frame, so lookups must be a few
// cache-friendly probes rather than node-based hashing.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace eng {

class IdIndex {
 public:
  // Id 0 is never stored (it means "no asset").
  std::optional<std::uint32_t> find(std::uint64_t id) const {
    if (cells_.empty() || id == 0) return std::nullopt;
    for (std::size_t i = home(id);; i = (i + 1) & mask()) {
      if (cells_[i].id == id) return cells_[i].slot;
      if (cells_[i].id == 0) return std::nullopt;
    }
  }
  // The slot of id, inserting `next` when absent; second is true when inserted.
  std::pair<std::uint32_t, bool> find_or_insert(std::uint64_t id, std::uint32_t next) {
    if ((size_ + 1) * 2 > cells_.size()) grow();
    for (std::size_t i = home(id);; i = (i + 1) & mask()) {
      if (cells_[i].id == id) return {cells_[i].slot, false};
      if (cells_[i].id == 0) {
        cells_[i] = Cell{id, next};
        ++size_;
        return {next, true};
      }
    }
  }
  std::size_t size() const { return size_; }

 private:
  struct Cell {
    std::uint64_t id = 0;
    std::uint32_t slot = 0;
  };
  std::size_t mask() const { return cells_.size() - 1; }
  std::size_t home(std::uint64_t id) const {
    // Fibonacci hashing spreads sequential ids (and the runtime-id top bit) over the table.
    return std::size_t((id * 0x9e3779b97f4a7c15ull) >> 32) & mask();
  }
  void grow() {
    std::vector<Cell> old = std::move(cells_);
    cells_.assign(old.empty() ? 64 : old.size() * 2, Cell{});
    size_ = 0;
    for (const Cell& c : old) {
      if (c.id != 0) find_or_insert(c.id, c.slot);
    }
  }

  std::vector<Cell> cells_;  // size is a power of two, at most half full
  std::size_t size_ = 0;
};

}  // namespace eng
