// Names of decode failures, for log lines and test output.
#include "eng/codec/codec.hpp"

namespace eng::codec {

std::string_view error_name(Error error) {
  switch (error) {
    case Error::Truncated:
      return "truncated";
    case Error::BadNumber:
      return "bad number";
    case Error::BadBool:
      return "bad boolean";
    case Error::BadOptional:
      return "bad optional";
    case Error::UnknownTag:
      return "unknown tag";
    case Error::LengthTooLarge:
      return "length too large";
  }
  return "unknown error";
}

}  // namespace eng::codec
