// The QUILLMERE_LOG filter and the per-target loggers it configures.
#include "eng/core/log.hpp"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

using eng::log::Level;

struct FilterCase {
  const char* filter;
  const char* target;
  Level expected;
};

TEST(LogFilter, LevelForTargetFollowsTheFilter) {
  const FilterCase cases[] = {
      {"", "quillmere::net", Level::info},
      {"debug", "quillmere::net", Level::debug},
      {"warn", "anything", Level::warn},
      {"info,quillmere::net=debug", "quillmere::net", Level::debug},
      {"info,quillmere::net=debug", "quillmere::sim", Level::info},
      {"info,quillmere::net=debug", "quillmere::net::socket", Level::debug},
      // A prefix only counts at a `::` boundary.
      {"info,quillmere::net=debug", "quillmere::network", Level::info},
      {"quillmere=warn", "quillmere::net", Level::warn},
      {"quillmere=warn", "quillmerex", Level::info},
      // The longest matching prefix wins, whatever the order.
      {"quillmere::net=trace,quillmere=error", "quillmere::net", Level::trace},
      {"quillmere=error,quillmere::net=trace", "quillmere::sim", Level::err},
      // Later entries win; unknown words and levels are ignored.
      {"quillmere=debug,quillmere=warn", "quillmere", Level::warn},
      {"debug,warn", "x", Level::warn},
      {"verbose,quillmere=loud,=debug", "quillmere", Level::info},
      {"bogus,debug", "x", Level::debug},
      {" WARN , quillmere::net = Debug ", "quillmere::net", Level::debug},
      {" WARN , quillmere::net = Debug ", "other", Level::warn},
      {",,,", "x", Level::info},
      {"error,quillmere::net=trace", "quillmere::net", Level::trace},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + c.target);
    EXPECT_EQ(eng::log::level_for(eng::log::parse_log_filter(c.filter), c.target), c.expected);
  }
}

// Sets QUILLMERE_LOG for one test and drops the loggers it made.
class LogEnv : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("QUILLMERE_LOG"); }
  void TearDown() override {
    unsetenv("QUILLMERE_LOG");
    eng::log::drop("logtest::a");
    eng::log::drop("logtest::a::b");
    eng::log::drop("logtest::c");
  }
};

TEST_F(LogEnv, LoggersFollowTheEnvironmentBeforeAndAfterInit) {
  setenv("QUILLMERE_LOG", "warn,logtest::a=debug", 1);
  auto a = eng::log::logger("logtest::a");
  EXPECT_EQ(a->level(), Level::debug);
  EXPECT_EQ(eng::log::logger("logtest::a").get(), a.get());  // one logger per target

  setenv("QUILLMERE_LOG", "error,logtest::a::b=trace", 1);
  eng::log::init_from_env();
  EXPECT_EQ(a->level(), Level::err);
  EXPECT_EQ(eng::log::logger("logtest::a::b")->level(), Level::trace);
  EXPECT_EQ(eng::log::logger("logtest::c")->level(), Level::err);

  unsetenv("QUILLMERE_LOG");
  eng::log::init_from_env();
  EXPECT_EQ(a->level(), Level::info);
}

// Each thread remembers the loggers it was given; every thread must still get the one registered
// logger of a target, and a filter applied later must reach it.
TEST_F(LogEnv, EveryThreadGetsTheOneLoggerOfATarget) {
  auto here = eng::log::logger("logtest::c");
  spdlog::logger* there = nullptr;
  std::thread([&there] { there = eng::log::logger("logtest::c").get(); }).join();
  EXPECT_EQ(there, here.get());
  setenv("QUILLMERE_LOG", "error", 1);
  eng::log::init_from_env();
  EXPECT_EQ(eng::log::logger("logtest::c")->level(), Level::err);
}

TEST_F(LogEnv, LinesShowLevelTargetAndMessage) {
  testing::internal::CaptureStderr();
  auto c = eng::log::logger("logtest::c");
  c->warn("peer connected: {}", 7);
  c->debug("hidden at the default level");
  c->flush();
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("WARN"), std::string::npos) << out;
  EXPECT_NE(out.find("logtest::c: peer connected: 7"), std::string::npos) << out;
  EXPECT_EQ(out.find("hidden"), std::string::npos) << out;
}

}  // namespace
