// The request target as sent and the message sizes under fragmentation, whatever the split of
// the bytes into reads.
#include "signal/request_scanner.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quillmere::signal::RequestScanner;

// A masked client frame header for a payload of `size` bytes.
std::string frame(int opcode, std::size_t size, bool final_frame = true) {
  // The top bit marks the last fragment of a message; the opcode sits in the low bits.
  std::string header(1, static_cast<char>((final_frame ? 0x80 : 0) | opcode));
  // The length takes one of three forms: in the second byte itself, as 126 and two bytes, or as
  // 127 and eight bytes, high byte first. The 0x80 added to the second byte is the mask bit. A
  // size of 1000 gives FE 03 E8.
  if (size < 126) {
    header.push_back(static_cast<char>(0x80 | size));
  } else if (size < 65536) {
    header.push_back(static_cast<char>(0x80 | 126));
    header.push_back(static_cast<char>(size >> 8));
    header.push_back(static_cast<char>(size & 0xFF));
  } else {
    header.push_back(static_cast<char>(0x80 | 127));
    for (int shift = 56; shift >= 0; shift -= 8)
      header.push_back(static_cast<char>((size >> shift) & 0xFF));
  }
  // Four mask bytes stand between the length and the payload, whichever form the length took.
  return header + std::string(4, '\0') + std::string(size, 'x');
}

// Ends in the blank line, so frames can be appended directly.
const std::string REQUEST = "GET /a%2F..%2Fb?q HTTP/1.1\r\nHost: h\r\nUpgrade: websocket\r\n\r\n";

// Feeds `bytes` in reads of `step` bytes; whether it stayed within the cap.
bool feed_in_steps(RequestScanner& scanner, const std::string& bytes, std::size_t step) {
  // Holds the answer of the last read alone, so the cases over the cap also need the scanner to
  // keep refusing after the read that crossed it.
  bool within = true;
  for (std::size_t at = 0; at < bytes.size(); at += step)
    within = scanner.feed(std::string_view(bytes).substr(at, step));
  return within;
}

TEST(RequestScanner, AddsUpEachMessageAcrossItsFragmentsInAnySplitOfTheReads) {
  struct Case {
    const char* name;
    std::string frames;
    bool within;
  };
  // With a cap of 1000, 400 + 400 + 200 just fits and 201 in the last fragment does not. Opcode 0
  // continues a message; 9 and 10 are ping and pong.
  const Case cases[] = {
      {"one frame at the cap", frame(1, 1000), true},
      {"one frame over it", frame(2, 1001), false},
      {"fragments at the cap", frame(1, 400, false) + frame(0, 400, false) + frame(0, 200), true},
      {"fragments over it", frame(1, 400, false) + frame(0, 400, false) + frame(0, 201), false},
      {"pings between fragments do not count",
       frame(1, 900, false) + frame(9, 100) + frame(10, 100) + frame(0, 100), true},
      {"each message counts afresh", frame(1, 1000) + frame(1, 600, false) + frame(0, 400), true},
      {"a 64-bit length", frame(1, 70000), false},
  };
  for (const Case& c : cases) {
    // Single bytes split every header, sevens cut at shifting places, and the largest step takes
    // the whole input in one read.
    for (std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{100000}}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(step));
      RequestScanner scanner(1000);
      EXPECT_EQ(feed_in_steps(scanner, REQUEST + c.frames, step), c.within);
      EXPECT_EQ(scanner.over_cap(), !c.within);
      EXPECT_EQ(scanner.target(), "/a%2F..%2Fb?q");
    }
  }
}

TEST(RequestScanner, TakesTheTargetOfTheFirstRequestLineAsWritten) {
  struct Case {
    std::string bytes;
    std::optional<std::string> target;
  };
  // MAX_TARGET counts the leading slash: a slash and MAX_TARGET - 1 letters pass, one letter more
  // gives no target.
  const Case cases[] = {
      {"GET /a/../b HTTP/1.1\r\n", "/a/../b"},
      {"GET /x#y HTTP/1.1\n\n", "/x#y"},
      {"GET /ROOM HTTP/1.1", std::nullopt},  // the line is not complete yet
      {"GET  HTTP/1.1\r\n", std::nullopt},
      {"GET\r\n", std::nullopt},
      {"\r\nGET /ROOM HTTP/1.1\r\n", std::nullopt},
      {"GET /" + std::string(RequestScanner::MAX_TARGET - 1, 'a') + " HTTP/1.1\r\n",
       "/" + std::string(RequestScanner::MAX_TARGET - 1, 'a')},
      {"GET /" + std::string(RequestScanner::MAX_TARGET, 'a') + " HTTP/1.1\r\n", std::nullopt},
      {"GET /" + std::string(1000, 'a') + " HTTP/1.1\r\n", std::nullopt},
  };
  for (const Case& c : cases) {
    RequestScanner scanner(1000);
    feed_in_steps(scanner, c.bytes, 3);
    EXPECT_EQ(scanner.target(), c.target) << c.bytes.substr(0, 40);
  }
}

// The frames start right after the first blank line: a body-less upgrade's headers, whatever
// bytes of the frames they share a read with.
TEST(RequestScanner, FramesBeginAtTheBlankLineThatEndsTheHeaders) {
  // Bare line feeds end the headers too, so the 1001-byte frame is measured and refused.
  RequestScanner lf_only(1000);
  EXPECT_FALSE(lf_only.feed("GET /R HTTP/1.1\nHost: h\n\n" + frame(1, 1001)));
  RequestScanner bare_cr_is_no_blank_line(1000);
  // The lone carriage return makes that line non-empty, so the headers go on and the frame's bytes
  // are not measured as a frame.
  EXPECT_TRUE(bare_cr_is_no_blank_line.feed("GET /R HTTP/1.1\r\n\r\r\n" + frame(1, 1001)));
  RequestScanner headers_not_done(1000);
  EXPECT_TRUE(headers_not_done.feed("GET /R HTTP/1.1\r\nHost: h\r\n" + frame(1, 1001)));
}

}  // namespace
