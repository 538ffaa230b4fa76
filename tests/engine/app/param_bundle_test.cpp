// Parameter bundles: the access a bundle's fields declare, and fields fetched and applied as
// they would be alone.
#include "eng/app/param_bundle.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/system.hpp"

namespace {

struct Score {
  int value = 0;
};
struct Limit {
  int value = 0;
};
struct Unit {
  int id = 0;
};
struct Shield {};
struct Hit {
  int id = 0;
};

// The order of the fields matters: the access test below reads the resources and components in
// this order. A const reference in the query declares a read and a plain one a write, while
// Commands and Local add no entry to either list.
struct Counting : eng::ParamBundle {
  eng::Res<Limit> limit;
  eng::ResMut<Score> score;
  eng::Query<const Unit&, Shield&> units;
  eng::MessageWriter<Hit> hits;
  eng::Commands commands;
  eng::Local<int> runs;
};

// The score packs two numbers, the run times 100 plus the units seen. The count is taken before
// this run's spawn, which is only queued and so shows from the next run on.
void count_units(Counting params) {
  ++*params.runs;
  params.score->value = *params.runs * 100 + static_cast<int>(params.units.count());
  if (*params.runs <= params.limit->value) params.commands.spawn(Unit{*params.runs}, Shield{});
  params.hits.write(Hit{*params.runs});
}

TEST(ParamBundle, DeclaresTheAccessOfItsFieldsInFieldOrder) {
  // The system is made without an app and does not run; only what it declares is looked at.
  const auto system = eng::detail::make_system(&count_units, "count_units");
  const eng::SystemAccess& access = system->access();
  ASSERT_EQ(access.resources.size(), 3u);
  EXPECT_EQ(access.resources[0].type, eng::type_key<Limit>());
  EXPECT_FALSE(access.resources[0].writes);
  EXPECT_EQ(access.resources[1].type, eng::type_key<Score>());
  EXPECT_TRUE(access.resources[1].writes);
  // Writing messages counts as a write to the resource that stores them, so the writer is listed
  // after the two plain resources.
  EXPECT_EQ(access.resources[2].type, eng::type_key<eng::Messages<Hit>>());
  EXPECT_TRUE(access.resources[2].writes);
  ASSERT_EQ(access.components.size(), 2u);
  EXPECT_EQ(access.components[0].type, eng::type_key<Unit>());
  EXPECT_FALSE(access.components[0].writes);
  EXPECT_EQ(access.components[1].type, eng::type_key<Shield>());
  EXPECT_TRUE(access.components[1].writes);
  EXPECT_FALSE(access.exclusive);
}

// The commands are applied after each run and the local state lives from run to run.
TEST(ParamBundle, FieldsAreFetchedAndAppliedAsParametersOfTheirOwn) {
  eng::App app;
  // The system needs both resources and the message store, so they are added before the first
  // update.
  app.insert_resource(Score{}).insert_resource(Limit{2}).add_message<Hit>();
  app.add_systems(eng::Update, {eng::system<count_units>()});
  std::vector<int> scores;
  for (int frame = 0; frame < 4; ++frame) {
    app.update();
    scores.push_back(app.world().resource<Score>()->value);
  }
  // Run 1 sees no unit and spawns one, run 2 sees one and spawns the second. From run 3 on the
  // limit of 2 stops the spawning, so the count stays at 2: 302, then 402.
  EXPECT_EQ(scores, (std::vector<int>{100, 201, 302, 402}));
  EXPECT_EQ(app.world().entity_count(), 2u);
}

}  // namespace
