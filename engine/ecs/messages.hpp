// Buffered messages: written during one frame, readable by every reader in
// that frame and the next, then dropped. Each reader keeps its own cursor, so
// it sees each message once.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

template <class T>
class Messages {
 public:
  struct Entry {
    std::uint64_t id;
    T value;
  };

  void write(T value) { current_.push_back(Entry{next_id_++, std::move(value)}); }

  // Called once per frame: last frame's messages expire, this frame's age.
  // The two lists trade places, so both keep their room and a steady frame allocates nothing.
  void update() {
    std::swap(previous_, current_);
    current_.clear();
  }

  bool is_empty() const { return previous_.empty() && current_.empty(); }
  std::uint64_t next_id() const { return next_id_; }

  // Calls fn for every live message with id >= from, oldest first.
  template <class F>
  void for_each_from(std::uint64_t from, F&& fn) const {
    for (const Entry& e : previous_) {
      if (e.id >= from) fn(e.value);
    }
    for (const Entry& e : current_) {
      if (e.id >= from) fn(e.value);
    }
  }

 private:
  std::vector<Entry> previous_;
  std::vector<Entry> current_;
  std::uint64_t next_id_ = 0;
};

}  // namespace eng
