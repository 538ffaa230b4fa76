// Application states: transition order, scoped despawn, in_state.
#include "eng/app/state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/app/app.hpp"

namespace {

enum class Screen { Menu, Match, Results };

struct Trace {
  std::vector<std::string> lines;
};
struct Marker {};

// The menu is only set as the first state here; its enter schedule runs in the first update.
eng::App make_app() {
  eng::App app;
  app.insert_resource(Trace{});
  app.init_state(Screen::Menu);
  return app;
}

TEST(States, TransitionRunsExitThenScopedDespawnThenEnterOnce) {
  eng::App app;
  app.insert_resource(Trace{});
  app.init_state(Screen::Menu);
  app.add_systems(eng::OnEnter(Screen::Menu),
                  eng::system(
                      [](eng::Commands cmd, eng::ResMut<Trace> t) {
                        // The scope ties the marker to the menu, so the markers counted later show
                        // whether the despawn has happened yet.
                        cmd.spawn(Marker{}, eng::StateScoped<Screen>{Screen::Menu});
                        t->lines.push_back("enter menu");
                      },
                      "enter_menu"));
  app.add_systems(eng::OnExit(Screen::Menu),
                  eng::system(
                      [](eng::Query<eng::With<Marker>> q, eng::ResMut<Trace> t,
                         eng::Res<eng::State<Screen>> s) {
                        // While the exit systems run, the state already reads as the new one, 1
                        // for Match, but the entities of the old state are still there. Exit code
                        // can use those entities but cannot read the old state from State.
                        t->lines.push_back("exit menu, markers " + std::to_string(q.count()) +
                                           ", state " + std::to_string(int(s->current)));
                      },
                      "exit_menu"));
  app.add_systems(eng::OnEnter(Screen::Match),
                  eng::system(
                      [](eng::Query<eng::With<Marker>> q, eng::ResMut<Trace> t) {
                        // The count is 0 because the scoped entities are gone before the enter
                        // systems run.
                        t->lines.push_back("enter match, markers " + std::to_string(q.count()));
                      },
                      "enter_match"));
  app.update();
  // This only records the request; the change is made within the next update.
  app.world().resource_mut<eng::NextState<Screen>>()->set(Screen::Match);
  app.update();
  // One more frame without a request, to show that neither schedule runs again.
  app.update();
  EXPECT_EQ(app.world().resource<Trace>()->lines,
            (std::vector<std::string>{"enter menu", "exit menu, markers 1, state 1",
                                      "enter match, markers 0"}));
  EXPECT_FALSE(app.world().resource<eng::NextState<Screen>>()->pending);
}

TEST(States, AppliedAfterPreUpdateAndBeforeUpdate) {
  eng::App app = make_app();
  auto record = [](std::string where) {
    return [where](eng::Res<eng::State<Screen>> s, eng::ResMut<Trace> t) {
      t->lines.push_back(where + " " + std::to_string(int(s->current)));
    };
  };
  app.add_systems(eng::PreUpdate, eng::system(record("pre"), "pre"));
  app.add_systems(eng::Update, eng::system(record("update"), "update"));
  app.update();
  app.world().resource<Trace>();
  // Drops the lines of the first frame, so only the frame with the change is compared.
  app.world().resource_mut<Trace>()->lines.clear();
  app.world().resource_mut<eng::NextState<Screen>>()->set(Screen::Results);
  app.update();
  // PreUpdate still sees Menu, 0, and Update in the same frame already sees Results, 2. A request
  // made before a frame is therefore in force for that frame's Update.
  EXPECT_EQ(app.world().resource<Trace>()->lines, (std::vector<std::string>{"pre 0", "update 2"}));
}

TEST(States, InStateGatesSystemsAndSameStateRequestIsDropped) {
  eng::App app = make_app();
  int match_runs = 0, menu_enters = 0;
  app.add_systems(eng::Update, eng::system([&](eng::Commands) { ++match_runs; }, "match_only"))
      .run_if(eng::in_state(Screen::Match));
  app.add_systems(eng::OnEnter(Screen::Menu),
                  eng::system([&](eng::Commands) { ++menu_enters; }, "count"));
  app.update();
  app.update();
  EXPECT_EQ(match_runs, 0);
  // Menu is already the current state. The count of 1 comes from the first update, so the request
  // has not run the enter schedule again.
  app.world().resource_mut<eng::NextState<Screen>>()->set(Screen::Menu);
  app.update();
  EXPECT_EQ(menu_enters, 1);
  app.world().resource_mut<eng::NextState<Screen>>()->set(Screen::Match);
  app.update();
  app.update();
  // Both updates count, the one that makes the change included, because the condition is checked
  // after the transition.
  EXPECT_EQ(match_runs, 2);
}

TEST(States, EnteringTwiceRunsTheEnterScheduleTwice) {
  eng::App app = make_app();
  int enters = 0;
  app.add_systems(eng::OnEnter(Screen::Match),
                  eng::system([&](eng::Commands) { ++enters; }, "count"));
  // Each request gets an update of its own. Results in between takes the app out of Match, so the
  // second request for Match is a real change.
  for (Screen s : {Screen::Match, Screen::Results, Screen::Match}) {
    app.world().resource_mut<eng::NextState<Screen>>()->set(s);
    app.update();
  }
  EXPECT_EQ(enters, 2);
}

TEST(States, ScopedEntitiesOfOtherStatesSurvive) {
  eng::App app = make_app();
  // Results is neither left nor entered in this test. Only entities scoped to the state being left
  // are despawned, so this one stays.
  const eng::Entity keep = app.world().spawn(eng::StateScoped<Screen>{Screen::Results});
  const eng::Entity drop = app.world().spawn(eng::StateScoped<Screen>{Screen::Menu});
  const eng::Entity child = app.world().spawn();
  // The child has no scope of its own; it goes because despawning the parent takes its children
  // along.
  app.world().add_child(drop, child);
  // Runs one frame in Menu first, so the next update is a change away from an entered state.
  app.update();
  app.world().resource_mut<eng::NextState<Screen>>()->set(Screen::Match);
  app.update();
  EXPECT_TRUE(app.world().is_alive(keep));
  EXPECT_FALSE(app.world().is_alive(drop));
  EXPECT_FALSE(app.world().is_alive(child));
}

}  // namespace
