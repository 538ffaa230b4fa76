// The paint target score and its picker, the nearby spot, and the tactical spot's paint, threat,
// friend, cover, height and radius terms, each with a seeded generator and known draw counts.
#include "bots/tactical_spots.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <optional>
#include <vector>

#include "support/bot_fixtures.hpp"

namespace quillmere::bots {
namespace {

using testing::boxes_only;
using testing::draws_between;
using testing::wall_box;

NavNode node_in_cell(int x, int z, float y = 0.0f, std::uint16_t sector = 0,
                     std::uint8_t cover = 0) {
  NavNode node;
  node.position = {static_cast<float>(x) + 0.5f, y, static_cast<float>(z) + 0.5f};
  node.sector = sector;
  node.cover = cover;
  return node;
}

// Row a of `visibility` holds the sectors that sector a sees, one bit each.
NavGraph graph_of(std::vector<NavNode> nodes, std::vector<std::uint64_t> visibility = {1}) {
  NavGraph nav;
  nav.nodes = std::move(nodes);
  nav.cells.rebuild(nav.nodes);
  nav.sector_words = 1;
  nav.sector_visibility = std::move(visibility);
  nav.sector_centroids.resize(nav.sector_visibility.size());
  return nav;
}

// One node in every cell of x, z in [-half, half).
NavGraph open_floor(int half) {
  std::vector<NavNode> nodes;
  for (int x = -half; x < half; ++x) {
    for (int z = -half; z < half; ++z) nodes.push_back(node_in_cell(x, z));
  }
  return graph_of(std::move(nodes));
}

TEST(ScorePaintTarget, SkipsOwnPaintNoCellsAndTheWrongDistances) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> owners;
    float distance;
    std::optional<float> previous_offset;
    bool facing_away;
    // Without the 0.25 u jitter; none: skipped without a draw.
    std::optional<float> score;
  };
  const float reach = 16.0f;
  const Case cases[] = {
      {"own paint", {1}, 8.0f, std::nullopt, false, std::nullopt},
      {"no paint cells", {3}, 8.0f, std::nullopt, false, std::nullopt},
      {"2.9 m away", {0}, 2.9f, std::nullopt, false, std::nullopt},
      {"beyond the reach", {0}, 16.1f, std::nullopt, false, std::nullopt},
      {"unpainted, 8 m", {0}, 8.0f, std::nullopt, false, 1.0f - 0.15f},
      {"no owner entry", {}, 8.0f, std::nullopt, false, 1.0f - 0.15f},
      {"the other team's paint", {2}, 8.0f, std::nullopt, false, 1.8f - 0.15f},
      {"previous target 8 m off", {0}, 8.0f, 8.0f, false, 1.0f - 0.15f - 0.4f},
      {"behind the painter", {0}, 8.0f, std::nullopt, true, 1.0f - 0.15f - 1.6f},
  };
  const NavGraph nav = graph_of({node_in_cell(0, -10)});
  const glm::vec3 point = nav.nodes[0].position + glm::vec3(0.0f, 0.05f, 0.0f);
  for (const Case& c : cases) {
    PaintTargetQuery query;
    query.team = 0;
    query.origin = point + glm::vec3(0.0f, 0.0f, c.distance);
    query.view = {0.0f, 0.0f, c.facing_away ? 1.0f : -1.0f};
    if (c.previous_offset) query.previous = point + glm::vec3(*c.previous_offset, 0.0f, 0.0f);
    query.max_distance = reach;
    GameRng rng;
    GameRng copy = rng;
    const arena::Arena arena;
    PaintTargetSearch search{nav, arena, c.owners, query, rng, std::nullopt};
    score_paint_target(search, 0, 0.0f);
    if (!c.score) {
      EXPECT_FALSE(search.best) << c.name;
      EXPECT_EQ(rng.state, copy.state) << c.name;
      continue;
    }
    ASSERT_TRUE(search.best) << c.name;
    EXPECT_NEAR(search.best->score, *c.score + 0.25f * copy.uniform(), 1e-5f) << c.name;
    EXPECT_EQ(search.best->point, point) << c.name;
    EXPECT_EQ(rng.state, copy.state) << c.name << ": one draw";
  }

  // A wall in between rejects the candidate after its draw.
  PaintTargetQuery query;
  query.origin = point + glm::vec3(0.0f, 0.0f, 8.0f);
  query.max_distance = reach;
  const arena::Arena walled = boxes_only({wall_box({-500, -100, -600}, {500, 300, -550})});
  const std::vector<std::uint8_t> unpainted{0};
  GameRng rng;
  PaintTargetSearch search{nav, walled, unpainted, query, rng, std::nullopt};
  score_paint_target(search, 0, 0.0f);
  EXPECT_FALSE(search.best);
  EXPECT_EQ(draws_between(GameRng{}, rng), 1);
}

TEST(PickPaintTarget, SixAnchorsThenTenSamplesWithFixedDraws) {
  const NavGraph nav = open_floor(20);
  const arena::Arena arena;
  PaintTargetQuery query;
  query.team = 0;
  query.origin = {0.0f, 1.4f, 0.0f};
  query.max_distance = 16.0f;

  // Everything in the team's paint: each sample costs its two draws and the node pick.
  std::vector<std::uint8_t> owners(nav.nodes.size(), 1);
  GameRng rng;
  EXPECT_FALSE(pick_paint_target(nav, arena, owners, query, rng));
  EXPECT_EQ(draws_between(GameRng{}, rng), 30);

  // Eight anchors worth painting: only the first six are scored, one draw each; the one in
  // enemy paint wins.
  std::vector<std::uint32_t> anchors;
  for (const int x : {-8, -7, -6, -5, 5, 6, 7, 8}) {
    const std::uint32_t node = nodes_in_cell(nav, static_cast<float>(x), 0.0f)[0];
    anchors.push_back(node);
    owners[node] = 0;
  }
  owners[anchors[4]] = 2;
  query.anchor_nodes = anchors;
  rng = GameRng{};
  const std::optional<glm::vec3> target = pick_paint_target(nav, arena, owners, query, rng);
  EXPECT_EQ(draws_between(GameRng{}, rng), 36);
  ASSERT_TRUE(target);
  EXPECT_EQ(*target, nav.nodes[anchors[4]].position + glm::vec3(0.0f, 0.05f, 0.0f));

  // No graph at all: twenty sampling draws and nothing.
  rng = GameRng{};
  query.anchor_nodes = {};
  EXPECT_FALSE(pick_paint_target(NavGraph{}, arena, {}, query, rng));
  EXPECT_EQ(draws_between(GameRng{}, rng), 20);
}

TEST(PickNearbySpot, RadiusFromTheScaleHiddenSpotsAndTheCentreFallBack) {
  const arena::Arena open;
  const NavGraph floor = open_floor(20);
  const glm::vec3 centre{0.2f, 0.0f, 0.3f};
  const glm::vec3 watcher{0.0f, 1.4f, -12.0f};
  // A node stands at most half a cell's diagonal from its sample.
  const float cell_slack = std::sqrt(0.5f);
  float farthest = 0.0f;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    GameRng rng{seed};
    const glm::vec3 near = pick_nearby_spot(floor, open, centre, 0.1f, watcher, rng);
    EXPECT_LE(glm::length(near - centre), 1.5f + cell_slack) << seed;
    EXPECT_EQ(draws_between(GameRng{seed}, rng), 42) << seed;
    const glm::vec3 wide = pick_nearby_spot(floor, open, centre, 5.0f, watcher, rng);
    EXPECT_LE(glm::length(wide - centre), 14.0f + cell_slack) << seed;
    farthest = std::max(farthest, glm::length(wide - centre));
  }
  EXPECT_GT(farthest, 6.0f) << "scale 5 reaches past the 6 m of scale 1";

  // A wall across the middle hides the far half from the watcher: the spot is always there.
  const arena::Arena walled = boxes_only({wall_box({-2000, 0, 0}, {2000, 300, 20})});
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    GameRng rng{seed};
    EXPECT_GT(pick_nearby_spot(floor, walled, centre, 1.0f, watcher, rng).z, 0.2f) << seed;
  }

  GameRng rng;
  EXPECT_EQ(pick_nearby_spot(NavGraph{}, open, centre, 1.0f, watcher, rng), centre);
  EXPECT_EQ(draws_between(GameRng{}, rng), 28);
}

// Two candidate nodes A (cell 0, 0) and B (cell 1, 0), equally far from the centre and the
// anchor; a far node C at (0, 10) stands next to the threat so that the threat has a sector.
struct TwoSpots {
  NavGraph nav;
  arena::Arena arena;
  std::vector<std::uint8_t> owners{0, 0, 0};
  std::vector<SpotThreat> threats;
  std::vector<glm::vec3> friends;
  SpotQuery query;
  NavNode a = node_in_cell(0, 0);
  NavNode b = node_in_cell(1, 0);
  std::vector<std::uint64_t> visibility{0b11, 0b11};

  std::optional<std::uint32_t> pick(GameRng& rng) {
    nav = graph_of({a, b, node_in_cell(0, 10)}, visibility);
    query.threats = threats;
    query.friends = friends;
    query.centre = {1.0f, 0.0f, 0.5f};
    query.anchor = query.centre;
    query.radius = 1.0f;
    query.samples = 64;
    query.steadiness = 1.0f;
    return pick_tactical_spot(nav, arena, owners, query, rng);
  }
};

constexpr glm::vec3 THREAT{0.5f, 0.0f, 10.0f};

// Hides B from THREAT, not A.
arena::Arena wall_before_b() { return boxes_only({wall_box({100, 0, 300}, {200, 300, 320})}); }

TEST(PickTacticalSpot, KindsWeighPaintThreatsCoverFriendsAndHeight) {
  struct Case {
    const char* name;
    SpotKind kind;
    void (*setup)(TwoSpots&);
    std::optional<std::uint32_t> winner;
  };
  const Case cases[] = {
      {"hidden: own paint", SpotKind::Hidden,
       [](TwoSpots& s) {
         s.owners = {1, 2, 0};
       },
       0},
      {"hidden: own paint, the other way", SpotKind::Hidden,
       [](TwoSpots& s) {
         s.owners = {2, 1, 0};
       },
       1},
      {"unclaimed: the other team's paint", SpotKind::Unclaimed,
       [](TwoSpots& s) {
         s.owners = {1, 2, 0};
       },
       1},
      {"unclaimed: unpainted over own", SpotKind::Unclaimed,
       [](TwoSpots& s) {
         s.owners = {1, 0, 0};
       },
       1},
      {"covered: own paint", SpotKind::Covered,
       [](TwoSpots& s) {
         s.owners = {0, 1, 0};
       },
       1},
      {"no team: unpainted counts as own", SpotKind::Hidden,
       [](TwoSpots& s) {
         s.query.team = NO_TEAM;
         s.owners = {1, 0, 0};
       },
       1},
      {"no team: no owner entry counts as own", SpotKind::Hidden,
       [](TwoSpots& s) {
         s.query.team = NO_TEAM;
         s.owners = {1};
       },
       1},
      {"hidden: out of the threat's sight", SpotKind::Hidden,
       [](TwoSpots& s) {
         s.arena = wall_before_b();
         s.threats = {{THREAT, 1.0f}};
       },
       1},
      {"lookout: in the threat's sight", SpotKind::Lookout,
       [](TwoSpots& s) {
         s.arena = wall_before_b();
         s.threats = {{THREAT, 1.0f}};
       },
       0},
      {"lookout: a sector that cannot see the threat's never exposes", SpotKind::Lookout,
       [](TwoSpots& s) {
         s.a.sector = 1;
         s.visibility = {0b01, 0b10};
         s.threats = {{THREAT, 1.0f}};
       },
       1},
      {"hidden: the unseeing sector is hidden whatever the boxes", SpotKind::Hidden,
       [](TwoSpots& s) {
         s.a.sector = 1;
         s.visibility = {0b01, 0b10};
         s.threats = {{THREAT, 1.0f}};
       },
       0},
      {"covered: cover facing the threat", SpotKind::Covered,
       [](TwoSpots& s) {
         // The threat lies in direction 2 from both; A's own paint and cover facing away do not
         // make up for B's cover in the neighbouring direction 3.
         s.owners = {1, 0, 0};
         s.a.cover = 1u << 6;
         s.b.cover = 1u << 3;
         s.threats = {{THREAT, 1.0f}};
       },
       1},
      {"a team-mate on the spot", SpotKind::Covered,
       [](TwoSpots& s) { s.friends = {s.a.position}; }, 1},
      {"a team-mate within 12 m of A only, against B's 0.1 m of height", SpotKind::Covered,
       [](TwoSpots& s) {
         s.friends = {{-11.0f, 0.0f, 0.5f}};
         s.b.position.y = 0.1f;
         s.query.height_weight = 1.0f;
       },
       0},
      {"height", SpotKind::Covered,
       [](TwoSpots& s) {
         s.a.position.y = 1.0f;
         s.query.height_weight = 0.3f;
       },
       0},
      {"within the radius: too high above the centre", SpotKind::Hidden,
       [](TwoSpots& s) {
         s.a.position.y = 2.5f;
         s.owners = {1, 2, 0};
         s.query.within_radius = true;
       },
       1},
      {"within the radius: nothing qualifies", SpotKind::Hidden,
       [](TwoSpots& s) {
         s.a.position.y = 2.5f;
         s.b.position.y = -2.5f;
         s.query.within_radius = true;
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    TwoSpots spots;
    spots.query.team = 0;
    spots.query.kind = c.kind;
    c.setup(spots);
    GameRng rng{7};
    EXPECT_EQ(spots.pick(rng), c.winner) << c.name;
  }
}

TEST(PickTacticalSpot, DrawsTwoPerSampleAndTwoMoreOnANode) {
  const arena::Arena arena;
  SpotQuery query;
  query.radius = 5.0f;
  query.samples = 10;
  GameRng rng;
  EXPECT_TRUE(pick_tactical_spot(open_floor(10), arena, {}, query, rng));
  EXPECT_EQ(draws_between(GameRng{}, rng), 40);

  rng = GameRng{};
  EXPECT_FALSE(pick_tactical_spot(NavGraph{}, arena, {}, query, rng));
  EXPECT_EQ(draws_between(GameRng{}, rng), 20);

  query.samples = 0;
  rng = GameRng{};
  EXPECT_FALSE(pick_tactical_spot(open_floor(10), arena, {}, query, rng));
  EXPECT_EQ(rng.state, GameRng{}.state);
}

TEST(PickTacticalSpot, FullSteadinessKeepsTheBestScoreWhateverTheJitterDraws) {
  // Two nodes in one cell, A 0.1 m above B and worth about 0.09 more by height; every sample
  // lands in that cell and picks one of them. Without steadiness the jitter of up to 2.5 hands
  // B the win for some seeds, with full steadiness never.
  const NavGraph nav = graph_of({node_in_cell(0, 0, 0.1f), node_in_cell(0, 0, 0.0f)});
  const arena::Arena arena;
  int b_wins_unsteady = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    for (const float steadiness : {1.0f, 0.0f}) {
      SpotQuery query;
      query.kind = SpotKind::Covered;
      query.centre = {0.5f, 0.0f, 0.5f};
      query.anchor = query.centre;
      query.radius = 0.1f;
      query.samples = 64;
      query.height_weight = 1.0f;
      query.steadiness = steadiness;
      GameRng rng{seed};
      const std::optional<std::uint32_t> winner = pick_tactical_spot(nav, arena, {}, query, rng);
      ASSERT_TRUE(winner) << seed;
      EXPECT_EQ(draws_between(GameRng{seed}, rng), 64 * 4) << seed;
      if (steadiness == 1.0f) {
        EXPECT_EQ(*winner, 0u) << seed;
      } else if (*winner == 1u) {
        ++b_wins_unsteady;
      }
    }
  }
  EXPECT_GT(b_wins_unsteady, 0);
}

}  // namespace
}  // namespace quillmere::bots
