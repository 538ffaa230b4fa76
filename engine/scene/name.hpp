// A readable entity name: scene nodes carry their file name, animation targets are found by it.
#pragma once

#include <string>

namespace eng {

struct Name {
  std::string value;
  friend bool operator==(const Name&, const Name&) = default;
};

}  // namespace eng
