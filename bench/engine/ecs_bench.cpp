// ECS hot paths: query iteration, spawning and despawning, and one run of a system that fetches
// resources.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "eng/app/system.hpp"
#include "eng/ecs/query.hpp"
#include "eng/ecs/world.hpp"

namespace {

struct Position {
  float x = 0, y = 0, z = 0;
};
struct Velocity {
  float x = 1, y = 0, z = 0;
};

void query_two_components(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  eng::World world;
  for (int i = 0; i < n; ++i) world.spawn(Position{}, Velocity{float(i), 0, 0});
  for (auto _ : state) {
    const eng::Tick now = world.increment_change_tick();
    for (auto [e, p, v] : eng::Query<Position&, const Velocity&>(world, {now - 1, now})) {
      p.x += v.x * 0.016f;
      p.y += v.y * 0.016f;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(query_two_components)->Arg(100000)->Arg(10000);

// The same work through a Mut term, which marks each component as it is written.
void query_two_components_mut(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  eng::World world;
  for (int i = 0; i < n; ++i) world.spawn(Position{}, Velocity{float(i), 0, 0});
  for (auto _ : state) {
    const eng::Tick now = world.increment_change_tick();
    for (auto [e, p, v] : eng::Query<eng::Mut<Position>, const Velocity&>(world, {now - 1, now})) {
      Position& written = *p;
      written.x += v.x * 0.016f;
      written.y += v.y * 0.016f;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(query_two_components_mut)->Arg(100000)->Arg(10000);

void query_with_filter(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  struct Dead {};
  eng::World world;
  for (int i = 0; i < n; ++i) {
    const eng::Entity e = world.spawn(Position{}, Velocity{});
    if (i % 10 == 0) world.insert(e, Dead{});
  }
  for (auto _ : state) {
    const eng::Tick now = world.increment_change_tick();
    for (auto [e, p, v] :
         eng::Query<Position&, const Velocity&, eng::Without<Dead>>(world, {now - 1, now})) {
      p.x += v.x;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(query_with_filter)->Arg(100000);

void spawn_then_despawn(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  eng::World world;
  std::vector<eng::Entity> entities(n);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) entities[i] = world.spawn(Position{}, Velocity{});
    for (int i = 0; i < n; ++i) world.despawn(entities[i]);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(spawn_then_despawn)->Arg(100000);

}  // namespace

namespace {
void query_two_components_read_only(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  eng::World world;
  for (int i = 0; i < n; ++i) world.spawn(Position{}, Velocity{float(i), 0, 0});
  for (auto _ : state) {
    float sum = 0;
    const eng::Tick now = world.increment_change_tick();
    for (auto [e, p, v] : eng::Query<const Position&, const Velocity&>(world, {now - 1, now})) {
      sum += p.x + v.x;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(query_two_components_read_only)->Arg(100000)->Arg(10000);
}  // namespace

namespace {
void query_two_components_for_each(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  eng::World world;
  for (int i = 0; i < n; ++i) world.spawn(Position{}, Velocity{float(i), 0, 0});
  for (auto _ : state) {
    const eng::Tick now = world.increment_change_tick();
    eng::Query<Position&, const Velocity&>(world, {now - 1, now})
        .for_each([](eng::Entity, Position& p, const Velocity& v) {
          p.x += v.x * 0.016f;
          p.y += v.y * 0.016f;
        });
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(query_two_components_for_each)->Arg(100000);
}  // namespace

namespace {
// The floor for query_two_components: a hand-written loop over the same arrays the query reads
// and writes (entities, the second term's sparse index, both value arrays, the change ticks).
// Run in one invocation with the query, the ratio of the two is what the machine's noise leaves.
void plain_arrays_two_components(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<eng::Entity> entities(n);
  std::vector<std::uint32_t> sparse(n);
  std::vector<Position> positions(n);
  std::vector<Velocity> velocities(n);
  std::vector<eng::Tick> changed(n);
  for (std::size_t i = 0; i < n; ++i) {
    entities[i] = eng::Entity{static_cast<std::uint32_t>(i), 0};
    sparse[i] = static_cast<std::uint32_t>(i + 1);
    velocities[i].x = static_cast<float>(i);
  }
  eng::Tick now = 0;
  for (auto _ : state) {
    ++now;
    for (std::size_t i = 0; i < n; ++i) {
      const eng::Entity e = entities[i];
      if (e.is_null()) continue;
      const std::uint32_t s = sparse[e.index];
      if (s == 0) continue;
      const Velocity& v = velocities[s - 1];
      changed[i] = now;
      positions[i].x += v.x * 0.016f;
      positions[i].y += v.y * 0.016f;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(plain_arrays_two_components)->Arg(100000)->Arg(10000);
}  // namespace

namespace {
// What the machine does for the same per-entity work with no storage at all: no holes, no
// lookups, nothing aliased. No query can beat it, so a goal in ns per entity below this figure
// is out of reach on the machine that measured it.
void dense_arrays_two_components(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<Position> positions(n);
  std::vector<Velocity> velocities(n);
  std::vector<eng::Tick> changed(n);
  for (std::size_t i = 0; i < n; ++i) velocities[i].x = static_cast<float>(i);
  eng::Tick now = 0;
  for (auto _ : state) {
    ++now;
    Position* __restrict p = positions.data();
    const Velocity* __restrict v = velocities.data();
    eng::Tick* __restrict c = changed.data();
    for (std::size_t i = 0; i < n; ++i) {
      c[i] = now;
      p[i].x += v[i].x * 0.016f;
      p[i].y += v[i].y * 0.016f;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(dense_arrays_two_components)->Arg(100000)->Arg(10000);

// Eight resource types besides the ones a system asks for, so finding them is not a lucky probe.
template <int N>
struct Tally {
  int value = 0;
};

template <int... I>
void insert_tallies(eng::World& world, std::integer_sequence<int, I...>) {
  (world.insert_resource(Tally<I>{I}), ...);
}

void sum_six_resources(eng::Res<Tally<0>> a, eng::Res<Tally<1>> b, eng::Res<Tally<2>> c,
                       eng::Res<Tally<3>> d, eng::Res<Tally<4>> e, eng::ResMut<Tally<5>> out) {
  out->value = a->value + b->value + c->value + d->value + e->value;
}

// One run of a system whose work is nothing but fetching its six resources.
void system_with_six_resources(benchmark::State& state) {
  eng::World world;
  insert_tallies(world, std::make_integer_sequence<int, 16>{});
  auto system = eng::detail::make_system(&sum_six_resources, "sum_six_resources");
  for (auto _ : state) {
    system->run(world);
    benchmark::DoNotOptimize(world.resource<Tally<5>>()->value);
  }
}
BENCHMARK(system_with_six_resources);
}  // namespace
