// System ordering: registration order by default, before/after and sets
// honoured, cycles and unknown targets reported, Update's systems outside every set warned of.
#include "eng/app/schedule.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <memory>
#include <string>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/core/log.hpp"

namespace {

// The systems below append their names here, so the order of the entries is the order in which
// they ran.
struct Trace {
  std::vector<std::string> order;
};

void alpha(eng::ResMut<Trace> t) { t->order.push_back("alpha"); }
void beta(eng::ResMut<Trace> t) { t->order.push_back("beta"); }
void gamma(eng::ResMut<Trace> t) { t->order.push_back("gamma"); }
void delta(eng::ResMut<Trace> t) { t->order.push_back("delta"); }

constexpr eng::SystemSet EARLY{"early"};
constexpr eng::SystemSet MIDDLE{"middle"};
constexpr eng::SystemSet LATE{"late"};

// Starts from an empty trace and runs a single frame. The first update also builds the schedule,
// so systems and orders have to be added before this call.
std::vector<std::string> run_once(eng::App& app) {
  app.insert_resource(Trace{});
  app.update();
  return app.world().resource<Trace>()->order;
}

TEST(ScheduleOrder, RegistrationOrderWithoutConstraints) {
  eng::App app;
  // The names are added out of alphabetical order, so the result can only follow the registration.
  app.add_systems(eng::Update, {eng::system<gamma>(), eng::system<alpha>(), eng::system<beta>()});
  EXPECT_EQ(run_once(app), (std::vector<std::string>{"gamma", "alpha", "beta"}));
}

TEST(ScheduleOrder, BeforeAndAfterAreHonoured) {
  eng::App app;
  // Alpha waits for gamma and beta for delta, so gamma is the first that can run. That frees
  // alpha, which was registered before delta and so goes next; delta then frees beta.
  app.add_systems(eng::Update, {eng::system<alpha>().after<gamma>(), eng::system<beta>(),
                                eng::system<gamma>(), eng::system<delta>().before<beta>()});
  EXPECT_EQ(run_once(app), (std::vector<std::string>{"gamma", "alpha", "delta", "beta"}));
}

TEST(ScheduleOrder, SetsOrderTheirMembersAndMayBeEmpty) {
  eng::App app;
  // One order towards the set holds back both of its members. The set named by delta has no
  // systems, so delta waits for nothing and runs in its registered place; an empty set is no
  // error, unlike an unknown system.
  app.add_systems(eng::Update, {eng::system<alpha>().in_set(LATE), eng::system<beta>().in_set(LATE),
                                eng::system<gamma>().before(LATE),
                                eng::system<delta>().after(eng::SystemSet{"nobody"})});
  EXPECT_EQ(run_once(app), (std::vector<std::string>{"gamma", "alpha", "beta", "delta"}));
}

TEST(ScheduleOrder, GroupOrderingAppliesToEveryMember) {
  eng::App app;
  // The order is put on the whole group that add_systems returns. Gamma is registered only
  // afterwards, so a named system is looked up when the schedule is built, not when the order is
  // given.
  app.add_systems(eng::Update, {eng::system<alpha>(), eng::system<beta>()}).after<gamma>();
  app.add_systems(eng::Update, eng::system<gamma>());
  EXPECT_EQ(run_once(app), (std::vector<std::string>{"gamma", "alpha", "beta"}));
}

// Two orders combine: early before middle before late, with no system in middle; a system in no
// set keeps its place.
TEST(ScheduleOrder, OrderedSetsRunInTheirOrderThroughAnEmptySet) {
  eng::App app;
  // The second half of the chain is given first, and early is tied to late only through middle.
  // With no member in middle the link must still carry over, or alpha would run before gamma.
  app.order_sets(eng::Update, {MIDDLE, LATE});
  app.order_sets(eng::Update, {EARLY, MIDDLE});
  app.add_systems(eng::Update, {eng::system<alpha>().in_set(LATE), eng::system<beta>(),
                                eng::system<gamma>().in_set(EARLY)});
  app.add_systems(eng::Update, eng::system<delta>().in_set(LATE));
  // Beta has no constraint and is the first registered system that is free, so it leads. Gamma
  // then frees the two members of late, which keep their own order although they were added in
  // separate calls.
  EXPECT_EQ(run_once(app), (std::vector<std::string>{"beta", "gamma", "alpha", "delta"}));
}

TEST(ScheduleOrder, NamesComeFromTheFunction) {
  eng::Schedule s("Update");
  s.add(eng::system<alpha>());
  // build returns an error text, or nothing when an order was found; order() is read after that.
  ASSERT_FALSE(s.build());
  EXPECT_EQ(s.order(), std::vector<std::string>{"{anonymous}::alpha"});
}

// delta waits on the cycle without being part of it, so it is not named.
TEST(ScheduleErrors, CycleAndUnknownSystemAreReported) {
  eng::Schedule cycle("Update");
  // Alpha needs beta, beta needs gamma and gamma needs alpha. The message follows the running
  // order, the reverse of the after calls: alpha, gamma, beta and back to alpha.
  cycle.add({eng::system<alpha>().after<beta>(), eng::system<beta>().after<gamma>(),
             eng::system<gamma>().after<alpha>(), eng::system<delta>().after<alpha>()});
  const auto cycle_error = cycle.build();
  ASSERT_TRUE(cycle_error);
  EXPECT_NE(cycle_error->find("ordering cycle, each system before the next: {anonymous}::alpha "
                              "-> {anonymous}::gamma -> {anonymous}::beta -> {anonymous}::alpha"),
            std::string::npos)
      << *cycle_error;
  EXPECT_EQ(cycle_error->find("delta"), std::string::npos);

  eng::Schedule unknown("Update");
  // Beta is named but not added to this schedule, so the order has nothing to point at.
  unknown.add(eng::system<alpha>().after<beta>());
  const auto unknown_error = unknown.build();
  ASSERT_TRUE(unknown_error);
  EXPECT_NE(unknown_error->find("unknown system {anonymous}::beta"), std::string::npos)
      << *unknown_error;
}

TEST(ScheduleErrors, SetsOrderedBothWaysAreACycle) {
  eng::Schedule s("Update");
  // Each order is fine alone. Together they put alpha before beta and beta before alpha, and the
  // error names the systems, not the sets.
  s.order_sets({EARLY, LATE});
  s.order_sets({LATE, EARLY});
  s.add({eng::system<alpha>().in_set(EARLY), eng::system<beta>().in_set(LATE)});
  const auto error = s.build();
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("ordering cycle, each system before the next: {anonymous}::alpha -> "
                        "{anonymous}::beta -> {anonymous}::alpha"),
            std::string::npos)
      << *error;
}

// The warnings of the engine's schedules, while it lives.
class ScheduleWarnings : public ::testing::Test {
 protected:
  // The test's sink goes onto the engine's own logger for apps, with the bare message as its text
  // so that whole lines can be compared.
  void SetUp() override {
    sink_->set_pattern("%v");
    eng::log::logger("eng::app")->sinks().push_back(sink_);
  }
  // Takes off the last sink, so a test must not leave another one on this logger after set-up.
  void TearDown() override { eng::log::logger("eng::app")->sinks().pop_back(); }
  std::vector<std::string> lines() const { return sink_->last_formatted(); }

 private:
  // Room for 16 lines is more than the test expects, so a repeated warning would show up as an
  // extra line instead of pushing out an old one.
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_ =
      std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
};

// Once per system, across frames and the rebuild a later system brings; the other schedules keep
// their systems outside sets unremarked.
TEST_F(ScheduleWarnings, AnUpdateSystemInNoSetIsNamedOnce) {
  eng::App app;
  app.order_sets(eng::Update, {EARLY, LATE});
  app.add_systems(eng::Update, {eng::system<alpha>(), eng::system<beta>().in_set(LATE)});
  // The set is given to the returned group, which counts as being in a set just as it does on a
  // single system.
  app.add_systems(eng::Update, eng::system<gamma>()).in_set(EARLY);
  app.add_systems(eng::PostUpdate, eng::system<delta>());
  run_once(app);
  // A second frame without changes must add no further line.
  app.update();
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "in schedule Update: system {anonymous}::alpha is in no set, so no set "
                         "order places it\n"}));
  // A new system makes the schedule build again, and alpha is still in no set. Two lines in all
  // show that only delta was added. Its earlier registration in PostUpdate gave no warning.
  app.add_systems(eng::Update, eng::system<delta>());
  app.update();
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[1],
            "in schedule Update: system {anonymous}::delta is in no set, so no set order places "
            "it\n");
}

TEST(ScheduleErrorsDeathTest, AnOrderingFaultStopsTheAppAtStartUp) {
  // The block runs in a child process that is expected to die, so the app is built inside it. The
  // trace is inserted to leave the unknown system as the one fault.
  EXPECT_DEATH(
      {
        eng::App app;
        app.insert_resource(Trace{});
        app.add_systems(eng::Update, eng::system<alpha>().after<beta>());
        app.update();
      },
      "unknown system");
}

TEST(ScheduleErrorsDeathTest, AMissingResourceNamesSystemAndType) {
  // No Trace is inserted here, and the pattern leaves room for the namespace in front of the
  // type's name.
  EXPECT_DEATH(
      {
        eng::App app;
        app.add_systems(eng::Update, eng::system<alpha>());
        app.update();
      },
      "alpha needs the missing resource .*Trace");
}

TEST(FrameOrder, SchedulesRunInTheirFixedOrderAndStartupOnce) {
  eng::App app;
  app.insert_resource(Trace{});
  // The text is captured by value, so each system keeps its own label after the loop has moved on.
  // A lambda has no function name to use, so the name is passed along with it.
  auto mark = [](std::string text) {
    return [text](eng::ResMut<Trace> t) { t->order.push_back(text); };
  };
  // Registered from last to first, so the expected order cannot come from the registration.
  for (const auto& [label, text] : std::vector<std::pair<eng::ScheduleLabel, std::string>>{
           {eng::Last, "Last"},
           {eng::PostUpdate, "PostUpdate"},
           {eng::Update, "Update"},
           {eng::StateTransition, "StateTransition"},
           {eng::PreUpdate, "PreUpdate"},
           {eng::First, "First"},
           {eng::PostStartup, "PostStartup"},
           {eng::Startup, "Startup"},
           {eng::PreStartup, "PreStartup"}}) {
    app.add_systems(label, eng::system(mark(text), text));
  }
  app.update();
  // The second frame shows that the three startup schedules run once, while the other six run
  // again.
  app.update();
  EXPECT_EQ(
      app.world().resource<Trace>()->order,
      (std::vector<std::string>{"PreStartup", "Startup", "PostStartup", "First", "PreUpdate",
                                "StateTransition", "Update", "PostUpdate", "Last", "First",
                                "PreUpdate", "StateTransition", "Update", "PostUpdate", "Last"}));
}

}  // namespace
