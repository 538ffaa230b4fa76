// Query terms, filters, order and change detection.
#include "eng/ecs/query.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "eng/ecs/world.hpp"

namespace {

struct A {
  int v = 0;
  bool operator==(const A&) const = default;
};
struct B {
  int v = 0;
};
struct Tag {};

eng::ChangeWindow all_of(const eng::World& w) { return {0, w.change_tick()}; }

std::vector<int> values(eng::Query<const A&>& q) {
  std::vector<int> out;
  for (auto [e, a] : q) out.push_back(a.v);
  return out;
}

TEST(Query, FiltersSelectTheRightEntities) {
  eng::World w;
  w.spawn(A{1});
  w.spawn(A{2}, B{20});
  w.spawn(A{3}, Tag{});
  w.spawn(A{4}, B{40}, Tag{});
  w.spawn(B{50});

  auto collect = [](auto q) {
    std::vector<int> out;
    for (auto item : q) out.push_back(std::get<1>(item).v);
    return out;
  };
  const eng::ChangeWindow win = all_of(w);
  EXPECT_EQ(collect(eng::Query<const A&>(w, win)), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(collect(eng::Query<const A&, eng::With<B>>(w, win)), (std::vector<int>{2, 4}));
  EXPECT_EQ(collect(eng::Query<const A&, eng::Without<Tag>>(w, win)), (std::vector<int>{1, 2}));
  EXPECT_EQ(collect(eng::Query<const A&, eng::With<Tag>, eng::Without<B>>(w, win)),
            (std::vector<int>{3}));
  EXPECT_EQ(collect(eng::Query<const B&, eng::Without<A>>(w, win)), (std::vector<int>{50}));
}

TEST(Query, OptionalTermsAreNullWhenAbsent) {
  eng::World w;
  w.spawn(A{1});
  w.spawn(A{2}, B{20});
  std::vector<int> seen;
  for (auto [e, a, b] : eng::Query<const A&, eng::Option<const B&>>(w, all_of(w))) {
    seen.push_back(b == nullptr ? -a.v : b->v);
  }
  EXPECT_EQ(seen, (std::vector<int>{-1, 20}));
}

TEST(Query, MissingStorageMeansNoMatches) {
  eng::World w;
  w.spawn(A{1});
  EXPECT_TRUE((eng::Query<const A&, const B&>(w, all_of(w)).is_empty()));
  EXPECT_EQ((eng::Query<const A&, eng::Without<B>>(w, all_of(w)).count()), 1u);
}

TEST(Query, IteratesInSpawnOrderAcrossRemovalsAndCompaction) {
  eng::World w;
  std::vector<eng::Entity> es;
  for (int i = 0; i < 300; ++i) es.push_back(w.spawn(A{i}));
  for (int i = 0; i < 300; ++i) {
    if (i % 4 != 0) w.despawn(es[i]);
  }
  w.spawn(A{1000});
  eng::Query<const A&> q(w, all_of(w));
  std::vector<int> expected;
  for (int i = 0; i < 300; i += 4) expected.push_back(i);
  expected.push_back(1000);
  EXPECT_EQ(values(q), expected);
}

TEST(Query, SingleAndGet) {
  eng::World w;
  const eng::Entity a = w.spawn(A{1}, Tag{});
  const eng::Entity b = w.spawn(A{2});
  eng::Query<const A&, eng::With<Tag>> tagged(w, all_of(w));
  ASSERT_TRUE(tagged.single());
  EXPECT_EQ(std::get<0>(*tagged.single()), a);
  EXPECT_FALSE((eng::Query<const A&>(w, all_of(w)).single()));  // two match
  EXPECT_TRUE(tagged.get(a));
  EXPECT_FALSE(tagged.get(b));
  EXPECT_FALSE(tagged.contains(b));
}

TEST(Query, WriteTermsMarkChangedReadTermsDoNot) {
  eng::World w;
  const eng::Entity e = w.spawn(A{1}, B{1});
  const eng::Tick spawned = w.increment_change_tick();
  const eng::Tick now = w.increment_change_tick();
  ASSERT_GT(now, spawned);
  for (auto [entity, a, b] : eng::Query<A&, const B&>(w, {spawned, now})) a.v = 2;
  EXPECT_EQ(w.storage<A>()->changed_at(w.storage<A>()->slot_of(e)), now);
  EXPECT_EQ(w.storage<B>()->changed_at(w.storage<B>()->slot_of(e)), spawned);
}

// A Mut term leaves the change tick alone until something is written through it.
TEST(Query, MutTermMarksChangedOnlyWhenWrittenThroughIt) {
  struct Case {
    const char* name;
    void (*use)(const eng::Mut<A>&);
    int value;
    bool marks;
  };
  const Case cases[] = {
      {"untouched", [](const eng::Mut<A>&) {}, 1, false},
      {"read", [](const eng::Mut<A>& a) { (void)a.read().v; }, 1, false},
      {"set to the same value", [](const eng::Mut<A>& a) { a.set_if_changed(A{1}); }, 1, false},
      {"set to another value", [](const eng::Mut<A>& a) { a.set_if_changed(A{2}); }, 2, true},
      {"written through ->", [](const eng::Mut<A>& a) { a->v = 3; }, 3, true},
      {"written through *", [](const eng::Mut<A>& a) { (*a).v = 1; }, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::World w;
    const eng::Entity e = w.spawn(A{1}, B{1});
    const eng::Tick spawned = w.increment_change_tick();
    const eng::Tick now = w.increment_change_tick();
    for (auto [entity, a, b] : eng::Query<eng::Mut<A>, const B&>(w, {spawned, now})) c.use(a);
    const eng::Storage<A>& storage = *w.storage<A>();
    EXPECT_EQ(storage.value_at(storage.slot_of(e)).v, c.value);
    EXPECT_EQ(storage.changed_at(storage.slot_of(e)), c.marks ? now : spawned);
  }
}

TEST(Query, AddedAndChangedSeeOnlyWhatIsNewSinceLastRun) {
  eng::World w;
  const eng::Entity old_one = w.spawn(A{1});
  const eng::Tick last_run = w.increment_change_tick();
  w.increment_change_tick();
  const eng::Entity fresh = w.spawn(A{2});
  w.get_mut<A>(old_one);  // written after last_run
  const eng::Tick now = w.increment_change_tick();
  const eng::ChangeWindow window{last_run, now};

  std::vector<eng::Entity> added, changed;
  for (auto [e, a] : eng::Query<const A&, eng::Added<A>>(w, window)) added.push_back(e);
  for (auto [e, a] : eng::Query<const A&, eng::Changed<A>>(w, window)) changed.push_back(e);
  EXPECT_EQ(added, std::vector<eng::Entity>{fresh});
  EXPECT_EQ(changed, (std::vector<eng::Entity>{old_one, fresh}));

  // Seen from the next run, nothing is new.
  const eng::ChangeWindow next{now, w.increment_change_tick()};
  EXPECT_TRUE((eng::Query<const A&, eng::Changed<A>>(w, next).is_empty()));
}

}  // namespace
