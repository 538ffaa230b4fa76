// Systems in an App: parameters, change detection per system, commands at
// the sync point, messages and run conditions.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/system_param.hpp"

namespace {

// Each test builds a small App, registers systems, calls update() a fixed number of times and then
// checks what the systems left behind, in most tests as lines in the Log resource. Systems append
// in the order they run, so comparing the whole vector checks values, order and the absence of
// extra entries at once. Where timing matters, a Local counter numbers the runs. Changes made
// between two updates go straight to the world, while those a system makes through Commands wait
// for the sync point after it.
struct Score {
  int value = 0;
};
struct Log {
  std::vector<std::string> lines;
};
struct Unit {
  int id = 0;
};
struct Ping {
  int n = 0;
};

// Score starts at 1, and each update runs inc before read, so the log holds 2 and then 3. With the
// two systems swapped it would hold 1 and 2.
TEST(SystemParams, ResMutWritesAndResReads) {
  eng::App app;
  app.insert_resource(Score{1}).insert_resource(Log{});
  app.add_systems(eng::Update, {eng::system([](eng::ResMut<Score> s) { s->value += 1; }, "inc"),
                                eng::system(
                                    [](eng::Res<Score> s, eng::ResMut<Log> log) {
                                      log->lines.push_back(std::to_string(s->value));
                                    },
                                    "read")});
  app.update();
  app.update();
  EXPECT_EQ(app.world().resource<Log>()->lines, (std::vector<std::string>{"2", "3"}));
}

// A system finds its resources once; later runs must still see each removal and re-insertion,
// and a re-inserted resource as newly added.
TEST(SystemParams, OptionalResourceFollowsInsertionRemovalAndReinsertion) {
  eng::App app;
  app.insert_resource(Log{});
  app.add_systems(eng::Update, eng::system(
                                   [](eng::Option<eng::Res<Score>> s, eng::ResMut<Log> log) {
                                     // The option is tested before it is dereferenced, since Score
                                     // is absent in some of the runs.
                                     std::string line = s ? std::to_string(s->value) : "none";
                                     if (s && s.res().is_added()) line += " added";
                                     log->lines.push_back(line);
                                   },
                                   "opt"));
  app.update();
  app.insert_resource(Score{5});
  app.update();
  // A second run without a new insertion: the value is still 5, but the addition was already seen,
  // so the line has no suffix.
  app.update();
  app.world().remove_resource<Score>();
  app.update();
  // The system has already seen one Score being added. The new one must still report "added", and
  // with 8 rather than the earlier 5.
  app.insert_resource(Score{8});
  app.update();
  EXPECT_EQ(app.world().resource<Log>()->lines,
            (std::vector<std::string>{"none", "5 added", "5", "none", "8 added"}));
}

TEST(SystemParams, LocalStateIsPerSystem) {
  eng::App app;
  app.insert_resource(Log{});
  // The lambda captures nothing, so the count lives only in the Local. Registered twice, it gets
  // two counters and logs 1, 1, 2, 2; one shared counter would give 1, 2, 3, 4.
  auto counting = [](eng::Local<int> n, eng::ResMut<Log> log) {
    log->lines.push_back(std::to_string(++*n));
  };
  app.add_systems(eng::Update, {eng::system(counting, "one"), eng::system(counting, "two")});
  app.update();
  app.update();
  EXPECT_EQ(app.world().resource<Log>()->lines, (std::vector<std::string>{"1", "1", "2", "2"}));
}

TEST(ChangeDetection, ResourceChangeIsSeenOncePerSystem) {
  eng::App app;
  app.insert_resource(Score{}).insert_resource(Log{});
  struct Writes {
    bool now = false;
  };
  app.insert_resource(Writes{});
  // The writer takes mutable access only on the path that writes.
  auto writer = [](eng::Res<Writes> w, eng::ResMut<Score> s) {
    // Writing through s marks Score as changed. Holding the ResMut without using it must leave no
    // mark, or the watcher would log every frame.
    if (w->now) s->value += 1;
  };
  auto watcher = [](eng::Res<Score> s, eng::ResMut<Log> log, eng::Local<int> frame) {
    // Counted on every run, before the check, so the logged number is the frame even after frames
    // that log nothing.
    ++*frame;
    if (s.is_changed()) log->lines.push_back("frame " + std::to_string(*frame));
  };
  app.add_systems(eng::Update, {eng::system(writer, "writer"), eng::system(watcher, "watcher")});
  app.update();  // first run: the resource is new to the watcher
  app.update();
  // The writer now changes Score in frame 3 and the watcher, which runs after it, logs that frame.
  // Frames 4 and 5 stay silent because the change has been seen.
  app.world().resource_mut<Writes>()->now = true;
  app.update();
  app.world().resource_mut<Writes>()->now = false;
  app.update();
  app.update();
  EXPECT_EQ(app.world().resource<Log>()->lines, (std::vector<std::string>{"frame 1", "frame 3"}));
}

// A refresher that writes its value every frame through set_if_changed shows a change to the
// systems after it only on the frames where the value differs.
TEST(ChangeDetection, SetIfChangedMarksOnlyWhenTheValueDiffers) {
  struct Wanted {
    int value = 0;
  };
  // Serves as both a resource and a component here, so one refresh covers both kinds of change
  // mark. The equality operator lets the old and new values be compared.
  struct Shown {
    int value = 0;
    bool operator==(const Shown&) const = default;
  };
  eng::App app;
  app.insert_resource(Wanted{}).insert_resource(Shown{}).insert_resource(Log{});
  app.world().spawn(Shown{});
  auto refresh = [](eng::Res<Wanted> wanted, eng::ResMut<Shown> shown,
                    eng::Query<eng::Mut<Shown>> items) {
    // This runs every frame. Frame 2 writes 0 over 0 and frame 4 writes 4 over 4, which must leave
    // no mark; only frame 3 writes 4 over 0.
    shown.set_if_changed(Shown{wanted->value});
    for (auto [entity, item] : items) item.set_if_changed(Shown{wanted->value});
  };
  auto watch = [](eng::Res<Shown> shown, eng::Query<const Shown&, eng::Changed<Shown>> changed,
                  eng::ResMut<Log> log, eng::Local<int> frame) {
    ++*frame;
    if (shown.is_changed()) log->lines.push_back("resource " + std::to_string(*frame));
    // The Changed filter keeps only entities whose Shown changed since this system last ran, so a
    // query that is not empty means at least one change.
    if (!changed.is_empty()) log->lines.push_back("component " + std::to_string(*frame));
  };
  app.add_systems(eng::Update, {eng::system(refresh, "refresh"), eng::system(watch, "watch")});
  app.update();  // first run: everything is new to the watcher
  app.update();
  app.world().resource_mut<Wanted>()->value = 4;
  app.update();
  app.update();
  EXPECT_EQ(app.world().resource<Log>()->lines,
            (std::vector<std::string>{"resource 1", "component 1", "resource 3", "component 3"}));
}

TEST(ChangeDetection, AddedComponentIsSeenOnceByEachSystemWhenItRuns) {
  eng::App app;
  struct Seen {
    std::vector<int> early, late;
  };
  app.insert_resource(Seen{});
  auto early = [](eng::Query<const Unit&, eng::Added<Unit>> q, eng::ResMut<Seen> s) {
    for (auto [e, u] : q) s->early.push_back(u.id);
  };
  auto spawner = [](eng::Commands cmd, eng::Local<int> n) {
    // The Local counts runs, so the unit is spawned in the first frame only and later frames can
    // show whether it is reported twice.
    if (++*n == 1) cmd.spawn(Unit{7});
  };
  auto late = [](eng::Query<const Unit&, eng::Added<Unit>> q, eng::ResMut<Seen> s) {
    for (auto [e, u] : q) s->late.push_back(u.id);
  };
  app.add_systems(eng::Update, {eng::system(early, "early"), eng::system(spawner, "spawner"),
                                eng::system(late, "late")});
  // In frame 1 early finds nothing, the spawn is applied after spawner, and late records 7. In
  // frame 2 early records 7 and late nothing. Frame 3 shows that neither repeats it.
  for (int i = 0; i < 3; ++i) app.update();
  // The late system sees it in the frame it was made, the early one a frame later.
  EXPECT_EQ(app.world().resource<Seen>()->early, std::vector<int>{7});
  EXPECT_EQ(app.world().resource<Seen>()->late, std::vector<int>{7});
}

// Frames far apart in ticks, as in a session of days: the 32-bit ticks wrap, yet a change is new
// exactly once to each system, also to one that sat out more than a whole wrap of ticks.
TEST(ChangeDetection, ChangesAreSeenOnceAcrossTickWraps) {
  eng::App app;
  struct Watch {
    // Read by the run condition of the gated system; the test flips it to make that system sit out
    // frames.
    bool gated_runs = true;
    std::vector<std::string> seen;
  };
  app.insert_resource(Watch{}).insert_resource(Score{});
  const eng::Entity unit = app.world().spawn(Unit{1});
  auto every_frame = [](eng::Query<const Unit&, eng::Changed<Unit>> units, eng::Res<Score> score,
                        eng::ResMut<Watch> watch) {
    // Element 0 of a query item is the entity, element 1 the component.
    for (auto item : units) watch->seen.push_back("unit " + std::to_string(std::get<1>(item).id));
    if (score.is_changed()) watch->seen.push_back("score");
  };
  auto gated = [](eng::Query<const Unit&, eng::Changed<Unit>> units, eng::ResMut<Watch> watch) {
    for (auto item : units) watch->seen.push_back("gated " + std::to_string(std::get<1>(item).id));
  };
  app.add_systems(eng::Update,
                  {eng::system(every_frame, "every_frame"),
                   eng::system(gated, "gated").run_if(eng::Condition([](const eng::World& w) {
                     return w.resource<Watch>()->gated_runs;
                   }))});
  const auto frames_apart = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      // Moving the tick on before each update puts neighbouring frames at least
      // CHECK_TICK_THRESHOLD ticks apart, so a few frames cover the range that a long session
      // would.
      app.world().advance_change_tick(eng::CHECK_TICK_THRESHOLD);
      app.update();
    }
  };
  // Hands over the entries and leaves the list empty, so each check covers only what was seen
  // since the one before.
  const auto seen = [&] { return std::exchange(app.world().resource_mut<Watch>()->seen, {}); };
  app.update();
  EXPECT_EQ(seen(), (std::vector<std::string>{"unit 1", "score", "gated 1"}));
  // From here the gated system sits out 7 + 2 = 9 frames, while every_frame goes on running and
  // must report nothing without a write.
  app.world().resource_mut<Watch>()->gated_runs = false;
  frames_apart(7);
  EXPECT_TRUE(seen().empty());

  // Both writes happen between frames. The system that runs each frame reports them in the first
  // of the next two frames and not again in the second.
  app.world().get_mut<Unit>(unit)->id = 2;
  app.world().resource_mut<Score>()->value = 2;
  frames_apart(2);
  EXPECT_EQ(seen(), (std::vector<std::string>{"unit 2", "score"}));
  // Nine frames of ticks since the gated system last ran: more than a whole wrap.
  app.world().resource_mut<Watch>()->gated_runs = true;
  // A plain update with no extra ticks. The gated system must still find the change to id 2, which
  // every_frame has already reported and must not repeat.
  app.update();
  EXPECT_EQ(seen(), (std::vector<std::string>{"gated 2"}));
  // No writes follow, so nothing may be reported, even though the old change ticks fall ever
  // further behind and pass the wrap.
  frames_apart(18);
  EXPECT_TRUE(seen().empty());
}

TEST(Commands, AppliedInOrderAtTheSyncPointAfterTheSystem) {
  eng::App app;
  app.insert_resource(Log{});
  auto maker = [](eng::Commands cmd, eng::Query<const Unit&> units, eng::ResMut<Log> log) {
    const eng::Entity a = cmd.spawn(Unit{1});
    EXPECT_FALSE(a.is_null());  // the id is known at once
    // The entity already has a Unit in the queue, and the later insert replaces it, which is why
    // the reader finds 2 and not 1.
    cmd.entity(a).insert(Unit{2});
    const eng::Entity b = cmd.spawn(Unit{3});
    // Spawned and despawned in the same queue: applied in order, the two leave nothing for the
    // reader.
    cmd.despawn(b);
    // The commands are still queued while the system runs, so its own query counts 0 units.
    log->lines.push_back("units seen inside: " + std::to_string(units.count()));
  };
  auto reader = [](eng::Query<const Unit&> units, eng::ResMut<Log> log) {
    for (auto [e, u] : units) log->lines.push_back("unit " + std::to_string(u.id));
  };
  app.add_systems(eng::Startup, eng::system(maker, "maker"));
  // Added after maker, so it runs once maker's commands have been applied.
  app.add_systems(eng::Startup, eng::system(reader, "reader"));
  app.update();
  EXPECT_EQ(app.world().resource<Log>()->lines,
            (std::vector<std::string>{"units seen inside: 0", "unit 2"}));
}

TEST(Commands, SpawnChildAndRecursiveDespawn) {
  eng::App app;
  struct Root {};
  // Declared outside the systems so that the ids can be checked after the update; the build system
  // fills them through its reference capture.
  eng::Entity root, child;
  app.add_systems(eng::Startup, eng::system(
                                    [&](eng::Commands cmd) {
                                      root = cmd.spawn(Root{});
                                      // The parent's spawn is still only queued here, but its id
                                      // can already be used to attach a child.
                                      child = cmd.spawn_child(root, Unit{1});
                                    },
                                    "build"));
  app.add_systems(eng::Update, eng::system(
                                   [](eng::Commands cmd, eng::Query<eng::With<Root>> roots) {
                                     // With<Root> only filters, so an item holds just the entity.
                                     // The child has no Root and never matches; it can go only
                                     // together with its parent.
                                     for (auto [e] : roots) cmd.despawn(e);
                                   },
                                   "clear"));
  // A single update is enough, because Startup runs before Update in the first frame.
  app.update();
  EXPECT_FALSE(app.world().is_alive(root));
  EXPECT_FALSE(app.world().is_alive(child));
}

TEST(Messages, ReadOncePerReaderAndDroppedAfterTheNextFrame) {
  eng::App app;
  app.add_message<Ping>();
  app.insert_resource(Log{});
  struct Frame {
    int n = 0;
  };
  app.insert_resource(Frame{});
  auto writer = [](eng::MessageWriter<Ping> out, eng::ResMut<Frame> f) {
    // The counter goes up every frame, but the message is sent only in the first, with n equal to
    // 1.
    if (++f->n == 1) out.write(Ping{f->n});
  };
  auto reader = [](std::string name) {
    // The name is captured by value because the returned lambda outlives the call that made it.
    // Each registered reader has its own read position and its own frame count.
    return [name](eng::MessageReader<Ping> in, eng::ResMut<Log> log, eng::Local<int> frame) {
      ++*frame;
      in.read([&](const Ping& p) {
        log->lines.push_back(name + " frame " + std::to_string(*frame) + " got " +
                             std::to_string(p.n));
      });
    };
  };
  // One reader before the writer (sees it next frame), one after (same frame).
  app.add_systems(eng::Update,
                  {eng::system(reader("before"), "before"), eng::system(writer, "writer"),
                   eng::system(reader("after"), "after")});
  // Frame 1 delivers to "after", frame 2 to "before". Frames 3 and 4 show that nobody reads the
  // message again and leave time for it to expire.
  for (int i = 0; i < 4; ++i) app.update();
  EXPECT_EQ(app.world().resource<Log>()->lines,
            (std::vector<std::string>{"after frame 1 got 1", "before frame 2 got 1"}));
  // No system clears the messages, so an empty store shows that old ones are dropped by the frame
  // updates.
  EXPECT_TRUE(app.world().resource<eng::Messages<Ping>>()->is_empty());
}

TEST(Conditions, CombinationsAndResourceExists) {
  eng::App app;
  app.insert_resource(Log{});
  struct Flag {};
  auto mark = [](std::string text) {
    return [text](eng::ResMut<Log> log) { log->lines.push_back(text); };
  };
  app.add_systems(eng::Update,
                  eng::system(mark("has"), "has").run_if(eng::resource_exists<Flag>()));
  app.add_systems(eng::Update,
                  eng::system(mark("not"), "not").run_if(!eng::resource_exists<Flag>()));
  app.add_systems(eng::Update,
                  eng::system(mark("both"), "both")
                      .run_if(eng::resource_exists<Flag>() && eng::resource_exists<Log>()));
  // Without Flag only the negated condition holds, so "not" is the single entry of this frame.
  app.update();
  // Now "has" and "both" run, in the order they were added, and "not" is skipped.
  app.insert_resource(Flag{});
  app.update();
  EXPECT_EQ(app.world().resource<Log>()->lines, (std::vector<std::string>{"not", "has", "both"}));
}

TEST(AppExitMessage, EndsTheDefaultRunnerWithItsCode) {
  eng::App app;
  app.add_systems(eng::Update, eng::system(
                                   [](eng::MessageWriter<eng::AppExit> exit, eng::Local<int> n) {
                                     if (++*n == 3) exit.write(eng::AppExit{4});
                                   },
                                   "quit_on_third"));
  // run() keeps updating until the exit message of the third frame and returns its code. The code
  // 4 differs from the run count 3, so the two cannot be mistaken for each other.
  EXPECT_EQ(app.run(), 4);
}

}  // namespace
