// The minimap HUD: who gets a dot, where markers land, the big map's geometry, the place line,
// and the nodes laid out in the whole game.
#include "minimap/minimap_hud.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "catalogue/perk_catalogue.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/app/state.hpp"
#include "eng/ui/node.hpp"
#include "shared/app_state.hpp"
#include "support/node_writes.hpp"
#include "support/screen_runner.hpp"

namespace quillmere::minimap {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Slot 0 is the local player's and every other slot a bot's, so a world filled without slot 0 has
// no local champion. Team and slot are independent: slot 3 can stand on either team.
sim::Champion champion_at(std::uint8_t slot, std::uint8_t team, glm::vec3 position) {
  sim::Champion c;
  c.slot = slot;
  c.team = team;
  c.position = position;
  c.controller = slot == 0 ? Controller::local() : Controller::bot();
  return c;
}

// The flag is ORed into those the champion already has, so calls add up. The cast brings the
// result of the OR back to the stored flags type.
void give_perk(sim::Champion& c, catalogue::PerkFlag flag) {
  c.stats.perks.flags =
      static_cast<catalogue::PerkFlags>(c.stats.perks.flags | catalogue::perk_flag(flag));
}

// The arena is 72 m by 48 m around the origin, so x = 18 gives (18 + 36) / 72 = 75 % and z = 12
// gives (12 + 24) / 48 = 75 %. Points outside land on the nearest edge. A NaN puts only its own
// axis at 0 and leaves the other as it was.
TEST(MapPosition, PercentOfTheArenaClampedAndSafeFromNaN) {
  struct Case {
    float x, z;
    glm::vec2 at;
  };
  for (const Case& c : {Case{-36.0f, -24.0f, {0.0f, 0.0f}}, Case{0.0f, 0.0f, {50.0f, 50.0f}},
                        Case{18.0f, 12.0f, {75.0f, 75.0f}}, Case{40.0f, 30.0f, {100.0f, 100.0f}},
                        Case{-50.0f, -99.0f, {0.0f, 0.0f}}, Case{NaN, 12.0f, {0.0f, 75.0f}},
                        Case{0.0f, NaN, {50.0f, 0.0f}}}) {
    const glm::vec2 at = map_position(c.x, c.z);
    EXPECT_FLOAT_EQ(at.x, c.at.x) << c.x << "," << c.z;
    EXPECT_FLOAT_EQ(at.y, c.at.y) << c.x << "," << c.z;
  }
}

// Both sizes keep the arena's 3:2 shape: 216 x 144 is 3 px to the metre, 792 x 528 is 11 px.
TEST(MapGeometry, TheBigMapIsCentredAcrossTheScreenUnderTheScoreLine) {
  const eng::Style corner = frame_style(false);
  EXPECT_EQ(corner.width, eng::px(216.0f));
  EXPECT_EQ(corner.height, eng::px(144.0f));
  EXPECT_EQ(corner.right, eng::px(18.0f));
  EXPECT_EQ(corner.top, eng::px(16.0f));
  EXPECT_EQ(corner.margin, eng::UiRect{});

  const eng::Style big = frame_style(true);
  EXPECT_EQ(big.width, eng::px(792.0f));
  EXPECT_EQ(big.height, eng::px(528.0f));
  // The right edge is put at the middle of the screen, then the margin of -396 px, half the width
  // of 792, pushes the frame right until its own middle stands there.
  EXPECT_EQ(big.right, eng::percent(50.0f));
  EXPECT_EQ(big.top, eng::px(120.0f));
  EXPECT_EQ(big.margin,
            (eng::UiRect{eng::px(0.0f), eng::px(-396.0f), eng::px(0.0f), eng::px(0.0f)}));
  for (const eng::Style& s : {corner, big}) {
    EXPECT_EQ(s.border, eng::UiRect::all(eng::px(2.0f)));
    EXPECT_EQ(s.overflow, eng::Overflow::Clip);
  }

  // The first argument is the big map, the second the local player's own dot, which is half as
  // large again: 13 becomes 19.5 and 10 becomes 15.
  EXPECT_FLOAT_EQ(dot_size(true, false), 13.0f);
  EXPECT_FLOAT_EQ(dot_size(true, true), 19.5f);
  EXPECT_FLOAT_EQ(dot_size(false, false), 10.0f);
  EXPECT_FLOAT_EQ(dot_size(false, true), 15.0f);
}

// With no facing to follow, both margins rest at -2.5 px. The facing adds 10 px on the corner map
// and 15 px on the big one, so yaw 0 gives -2.5 - 10 = -12.5 upwards, or -17.5. A NaN yaw leaves
// the nose at rest in the middle of the dot.
TEST(MapGeometry, TheNosePointsAlongTheFacingFartherOnTheBigMap) {
  const float quarter = std::acos(0.0f);
  struct Case {
    float yaw;
    bool big;
    glm::vec2 margins;
  };
  // Yaw 0 faces -z, up the map; a quarter turn faces -x, left.
  for (const Case& c : {Case{0.0f, false, {-2.5f, -12.5f}}, Case{0.0f, true, {-2.5f, -17.5f}},
                        Case{quarter, false, {-12.5f, -2.5f}}, Case{NaN, false, {-2.5f, -2.5f}}}) {
    const glm::vec2 m = nose_margins(c.yaw, c.big);
    // A near comparison is needed because the cosine of the float quarter turn is not exactly
    // zero.
    EXPECT_NEAR(m.x, c.margins.x, 1e-4f) << c.yaw << " " << c.big;
    EXPECT_NEAR(m.y, c.margins.y, 1e-4f) << c.yaw << " " << c.big;
  }
}

TEST(ShownOnMinimap, TeammatesAlwaysEnemiesOnlyWhenRevealed) {
  enum Reveal : std::uint8_t { None, Marked, Recon, Keen };
  // Trailing fields left out of a row are false, the expected result among them, so a short row is
  // one that must stay hidden.
  struct Case {
    const char* what;
    std::uint8_t team;
    Reveal reveal;
    float distance;
    float speed;
    bool unrevealable = false;
    bool jammed = false;
    bool killer = false;
    bool knocked_out = false;
    bool swimming = false;
    bool shown = false;
  };
  // The rows come in groups that show which rule wins. A knock-out hides anyone, even a teammate
  // or the killer. Jamming the local player stops recon but hides neither teammates nor the
  // killer. The unrevealable perk beats a mark and the keen sense, but not being the killer. The
  // keen sense needs less than 14 m and more than 1 m/s, both limits excluded, and a target that
  // is not swimming.
  const Case cases[] = {
      {"teammate", 0, None, 30.0f, 0.0f, false, false, false, false, false, true},
      {"jammed teammate", 0, None, 30.0f, 0.0f, false, true, false, false, false, true},
      {"knocked-out teammate", 0, None, 3.0f, 0.0f, false, false, false, true, false, false},
      {"hidden enemy", 1, None, 30.0f, 0.0f},
      {"marked enemy", 1, Marked, 30.0f, 0.0f, false, false, false, false, false, true},
      {"recon", 1, Recon, 30.0f, 0.0f, false, false, false, false, false, true},
      {"recon while jammed", 1, Recon, 30.0f, 0.0f, false, true},
      {"marked cool head", 1, Marked, 30.0f, 0.0f, true},
      {"cool head killer", 1, None, 30.0f, 0.0f, true, true, true, false, false, true},
      {"knocked-out killer", 1, None, 30.0f, 0.0f, false, false, true, true},
      {"keen: near and walking", 1, Keen, 13.9f, 2.0f, false, false, false, false, false, true},
      {"keen: standing", 1, Keen, 13.9f, 0.0f},
      {"keen: 1 m/s is not moving", 1, Keen, 5.0f, 1.0f},
      {"keen: 14 m away", 1, Keen, 14.0f, 2.0f},
      {"keen: swimming", 1, Keen, 5.0f, 2.0f, false, false, false, false, true},
      {"keen: cool head", 1, Keen, 5.0f, 2.0f, true},
  };
  for (const Case& c : cases) {
    // Everything is built anew for each row, so no mark, perk or timer leaks into the next one.
    // Both champions stand at the same height, which makes the row's distance the whole distance
    // between them.
    sim::Champion local = champion_at(0, 0, {0.0f, 1.0f, 0.0f});
    sim::Champion other = champion_at(3, c.team, {c.distance, 1.0f, 0.0f});
    // In the "standing" row this fall of 5 m/s is the entire velocity, so counting the vertical
    // part would wrongly reveal that enemy.
    other.velocity = {0.0f, -5.0f, c.speed};  // a fall is no movement across the floor
    abilities::Intel intel;
    deathcam::DeathRecap recap;
    // Each way of revealing lives somewhere else: a mark on the enemy itself, recon in the intel
    // entry of the viewer's team, and the keen sense as a perk of the viewer.
    if (c.reveal == Marked) other.marked = 2.0f;
    if (c.reveal == Recon) intel.reveal[0] = 3.0f;
    if (c.reveal == Keen) give_perk(local, catalogue::PerkFlag::SenseNearby);
    if (c.unrevealable) give_perk(other, catalogue::PerkFlag::Unrevealable);
    if (c.jammed) local.emp = 1.0f;
    if (c.killer) {
      recap.has_killer = true;
      // This has to equal the slot given to the other champion above, as the recap names the
      // killer by slot.
      recap.killer_slot = 3;
    }
    other.knocked_out = c.knocked_out;
    other.swimming = c.swimming;
    EXPECT_EQ(shown_on_minimap(other, local, intel, recap), c.shown) << c.what;
  }
  // Recon is the local team's: the enemy team's recon reveals nothing to us.
  sim::Champion local = champion_at(0, 0, {});
  abilities::Intel theirs;
  theirs.reveal[1] = 3.0f;
  EXPECT_FALSE(shown_on_minimap(champion_at(3, 1, {5.0f, 0.0f, 0.0f}), local, theirs,
                                deathcam::DeathRecap{}));
}

TEST(PlaceName, NamesThePlaceAndHighlightsEachNewOneFor1point6Seconds) {
  struct Step {
    glm::vec3 at;
    bool knocked_out;
    float delta;
    std::string_view text;
    float highlight_after;
  };
  const Step steps[] = {
      // Inclusive bounds: West Hall comes before Northwest Yard.
      {{-22.0f, 0.0f, -14.0f}, false, 0.5f, "West Hall", 1.1f},
      {{-23.0f, 0.0f, -15.0f}, false, 0.5f, "West Hall", 0.6f},
      {{-23.0f, 0.0f, -15.0f}, false, 1.0f, "West Hall", 0.0f},
      // On the bridge over the underpass, then under it.
      {{0.0f, 3.0f, 0.0f}, false, 0.1f, "Mid", 1.5f},
      {{0.0f, 0.5f, 0.0f}, false, 0.1f, "Underpass", 1.5f},
      {{0.0f, 0.5f, 0.0f}, false, 2.0f, "Underpass", 0.0f},
      {{0.0f, 0.5f, 0.0f}, true, 0.1f, "", 1.5f},
      {{0.0f, 0.5f, 0.0f}, true, 0.1f, "", 1.4f},
      // Back where it fell after the respawn: highlighted again.
      {{0.0f, 0.5f, 0.0f}, false, 0.1f, "Underpass", 1.5f},
  };
  // One state runs through all the steps, so each expected highlight depends on the rows before
  // it; a row can't be moved or removed alone.
  PlaceName state;
  for (const Step& s : steps) {
    sim::Champion local = champion_at(0, 0, s.at);
    local.knocked_out = s.knocked_out;
    EXPECT_EQ(step_place_name(state, local, s.delta), s.text) << s.text;
    EXPECT_NEAR(state.highlight, s.highlight_after, 1e-5f) << s.text;
  }
}

// The minimap's systems alone, over hand-placed champions, cores and pings.
class MinimapMarkers : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.add_plugins(eng::MinimalPlugins{});
    // Starting in the menu makes the later change to a match a real transition, which is what runs
    // the system that spawns the HUD.
    app_.init_state<AppState>(AppState::Menu);
    app_.init_resource<modes::ModeState>();
    app_.init_resource<MapView>();
    app_.init_resource<abilities::Intel>();
    app_.init_resource<deathcam::DeathRecap>();
    app_.init_resource<callouts::Pings>();
    // The markers are checked without a picture, so an empty image resource is enough here.
    app_.insert_resource(MinimapImage{});
    app_.add_systems(eng::OnEnter(AppState::Match), {eng::system<spawn_minimap_hud>()});
    app_.add_systems(eng::Update,
                     {eng::system<size_minimap_frame>(), eng::system<show_map_place_labels>(),
                      eng::system<update_place_line>(), eng::system<update_map_dots>(),
                      eng::system<update_map_nose>(), eng::system<update_map_zones>(),
                      eng::system<update_map_cores>(), eng::system<update_map_pings>()})
        .run_if(eng::in_state(AppState::Match));
  }
  // The mode's state is replaced before the match is entered, so the HUD is spawned for the right
  // mode. Cores, zone owners and other changes to that state must therefore be made after this
  // call, or they are lost.
  void enter(modes::GameMode mode) {
    mode_state() = modes::new_mode_state(mode, 4, nullptr);
    world().resource_mut<eng::NextState<AppState>>()->set(AppState::Match);
    app_.update();
  }
  eng::World& world() { return app_.world(); }
  modes::ModeState& mode_state() { return *world().resource_mut_quiet<modes::ModeState>(); }

  // Per marker index: its left and top percent while shown, nothing while hidden.
  template <class M>
  std::vector<std::optional<glm::vec2>> shown() {
    std::vector<std::optional<glm::vec2>> out;
    eng::Query<const M&, const eng::Style&, const eng::Visibility&> q(world(), {});
    for (auto [e, marker, style, visibility] : q) {
      // The query promises no order by index, so the list grows to the highest index met. Hidden
      // markers keep an empty entry, which lets a test check the number of nodes by the size of
      // the list.
      if (out.size() <= marker.index) out.resize(marker.index + 1);
      if (visibility != eng::Visibility::Hidden) {
        out[marker.index] = glm::vec2{style.left.value, style.top.value};
      }
    }
    return out;
  }

  eng::App app_;
};

// Markers are filled in order, not by slot or core id: slots 0 and 2 take dots 0 and 1, and the
// unused rest of the 8 dots and 12 core markers is hidden.
TEST_F(MinimapMarkers, KnockedOutTeammatesAndTakenCoresLeaveNoGap) {
  enter(modes::GameMode::Harvest);
  world().spawn(champion_at(0, 0, {-36.0f, 0.0f, -24.0f}));
  sim::Champion down = champion_at(1, 0, {0.0f, 0.0f, 0.0f});
  down.knocked_out = true;
  world().spawn(down);
  world().spawn(champion_at(2, 0, {36.0f, 0.0f, 24.0f}));
  world().spawn(champion_at(5, 1, {0.0f, 0.0f, 12.0f}));  // an enemy nothing reveals
  for (std::uint32_t id = 0; id < 3; ++id) {
    modes::Core core;
    core.id = id;
    // The three cores lie at x = -18, 0 and 18, which is 25, 50 and 75 % across.
    core.position = {-18.0f + 18.0f * static_cast<float>(id), 0.0f, 0.0f};
    mode_state().cores.push_back(core);
  }
  // The taken core stays in the list but gets no marker, so marker 0 shows the core at 50 % and
  // marker 1 the one at 75 %.
  mode_state().cores[0].taken = true;
  app_.update();

  const auto dots = shown<MapDot>();
  ASSERT_EQ(dots.size(), 8u);
  EXPECT_EQ(dots[0], (glm::vec2{0.0f, 0.0f}));
  EXPECT_EQ(dots[1], (glm::vec2{100.0f, 100.0f}));
  for (std::size_t i = 2; i < dots.size(); ++i) EXPECT_FALSE(dots[i]) << i;

  const auto cores = shown<MapCore>();
  ASSERT_EQ(cores.size(), 12u);
  EXPECT_EQ(cores[0], (glm::vec2{50.0f, 50.0f}));
  EXPECT_EQ(cores[1], (glm::vec2{75.0f, 50.0f}));
  EXPECT_FALSE(cores[2]);
}

TEST_F(MinimapMarkers, PingsTakeTheirKindsColourAndZonesTheirOwners) {
  enter(modes::GameMode::Outposts);
  world().spawn(champion_at(0, 0, {}));
  callouts::PingRecord ping;
  // This is the arena's right end and its upper edge on the map, hence 100 % across and 0 % down.
  ping.position = {36.0f, 0.0f, -24.0f};
  ping.kind = callouts::PingKind::Hold;
  world().resource_mut_quiet<callouts::Pings>()->active.push_back(ping);
  mode_state().zones[1].owner = 1;
  app_.update();

  const auto pings = shown<MapPing>();
  ASSERT_EQ(pings.size(), 8u);
  EXPECT_EQ(pings[0], (glm::vec2{100.0f, 0.0f}));
  EXPECT_FALSE(pings[1]);
  eng::Query<const MapPing&, const eng::BorderColor&> borders(world(), {});
  for (auto [e, mark, border] : borders) {
    if (mark.index == 0) {
      EXPECT_EQ(border.left, eng::Color::srgb(0.25f, 0.75f, 1.0f));
    }
  }

  eng::Query<const MapZone&, const eng::BackgroundColor&> zones(world(), {});
  std::size_t count = 0;
  for (auto [e, zone, background] : zones) {
    ++count;
    // Only zone 1 was given an owner, team 1; the other two must keep the dark colour of a zone
    // nobody holds.
    const eng::Color want = zone.index == 1 ? eng::Color::srgb_u8(0, 196, 212, 0.9f)
                                            : eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.7f);
    EXPECT_EQ(background.color, want) << zone.index;
  }
  EXPECT_EQ(count, 3u);
}

TEST_F(MinimapMarkers, WithoutALocalChampionOnlyTheFrameFollowsTheBigMap) {
  enter(modes::GameMode::PaintControl);
  world().spawn(champion_at(4, 0, {}));  // a bot: no local player
  // Holding the map key enlarges the frame just as the open map does, and does so with no local
  // champion. The dots and the place line do need one: even the bot gets no dot, because there is
  // no team to compare it with.
  world().resource_mut_quiet<MapView>()->map_held = true;
  app_.update();
  eng::Query<const eng::Style&, eng::With<MapFrame>> frame(world(), {});
  ASSERT_TRUE(frame.single());
  EXPECT_EQ(std::get<1>(*frame.single()).width, eng::px(792.0f));
  for (const auto& dot : shown<MapDot>()) EXPECT_FALSE(dot);
  eng::Query<const eng::Text&, eng::With<HudLocation>> line(world(), {});
  ASSERT_TRUE(line.single());
  EXPECT_EQ(std::get<1>(*line.single()).value, "");
}

// Setting a component to the value it already has would still count as a write, so the systems
// must compare before they write.
TEST_F(MinimapMarkers, ASteadyFrameWritesNothingAndAStepOnlyTheLocalPlayersMarkers) {
  app_.init_resource<testing::NodeWrites>();
  app_.add_systems(eng::Update, {eng::system<testing::count_node_writes>()});
  enter(modes::GameMode::Outposts);
  const eng::Entity local = world().spawn(champion_at(0, 0, {}));
  world().spawn(champion_at(1, 0, {10.0f, 0.0f, 10.0f}));
  modes::Core core;
  core.position = {-18.0f, 0.0f, 0.0f};
  mode_state().cores.push_back(core);
  mode_state().zones[1].owner = 1;
  callouts::PingRecord ping;
  ping.position = {36.0f, 0.0f, -24.0f};
  world().resource_mut_quiet<callouts::Pings>()->active.push_back(ping);
  app_.update();
  ASSERT_GT(world().resource<testing::NodeWrites>()->count, 0u);

  // Nothing has changed since the last update. The count covers a single update: it was above zero
  // just before and is zero now without a reset here.
  app_.update();
  EXPECT_EQ(world().resource<testing::NodeWrites>()->count, 0u);

  // Half a metre moves the dot from 50 % to about 50.7 % across. The teammate, core, ping, zones
  // and place line keep their values and must not be written.
  world().get_mut<sim::Champion>(local)->position.x = 0.5f;
  app_.update();
  EXPECT_EQ(world().resource<testing::NodeWrites>()->count, 2u) << "the own dot and the nose";
}

// The whole game headless, a practice match with the big map open from the start.
class MinimapInTheGame : public ::testing::Test {
 protected:
  static LaunchOptions options() {
    LaunchOptions o;
    o.practice = true;
    o.map_open = true;
    return o;
  }
  // Entities are returned instead of component references, so a test can look the same nodes up
  // again after further steps.
  template <class M>
  std::vector<eng::Entity> nodes() {
    std::vector<eng::Entity> out;
    eng::Query<const M&> q(r.world(), {});
    for (auto [entity, m] : q) out.push_back(entity);
    return out;
  }
  const eng::ComputedNode& computed(eng::Entity e) { return *r.world().get<eng::ComputedNode>(e); }

  testing::ScreenRunner r{options()};
};

TEST_F(MinimapInTheGame, TheBigMapStandsUnderTheScoreLineWithEveryPlaceNamedAndShrinksWhenClosed) {
  r.step(3);
  ASSERT_EQ(r.state(), AppState::Match);
  const std::vector<eng::Entity> frames = nodes<MapFrame>();
  ASSERT_EQ(frames.size(), 1u);
  const eng::ComputedNode& big = computed(frames[0]);
  // The window is 1280 px wide, so its middle is at 640 and the frame starts half its own width to
  // the left of that.
  EXPECT_NEAR(big.position.x, 640.0f - 396.0f, 0.5f);
  EXPECT_NEAR(big.position.y, 120.0f, 0.5f);
  EXPECT_NEAR(big.size.x, 792.0f, 0.5f);
  ASSERT_TRUE(r.world().get<eng::ImageNode>(frames[0])->image);
  EXPECT_EQ(r.world().get<eng::ImageNode>(frames[0])->image->width, 144u);
  EXPECT_EQ(nodes<MapPlaceLabel>().size(), 22u);
  for (eng::Entity label : nodes<MapPlaceLabel>()) EXPECT_TRUE(computed(label).visible);
  EXPECT_EQ(nodes<MapZone>().size(), 0u);  // Paint Control has no zones

  // The local player's dot is the big white one, centred on its map point.
  const sim::Champion* local = nullptr;
  eng::Query<const sim::Champion&> champions(r.world(), {});
  for (auto [e, c] : champions)
    if (c.controller.is_local()) local = &c;
  ASSERT_NE(local, nullptr);
  const glm::vec2 at = map_position(local->position.x, local->position.z);
  // Markers are placed inside the 2 px border, so their percentages are of 792 - 4 = 788 px across
  // and 528 - 4 = 524 px down.
  const glm::vec2 inner = big.position + glm::vec2(2.0f);
  bool own_found = false;
  std::size_t shown = 0;
  eng::Query<const MapDot&, const eng::ComputedNode&, const eng::BackgroundColor&> dots(r.world(),
                                                                                        {});
  for (auto [e, dot, node, background] : dots) {
    if (!node.visible) continue;
    ++shown;
    // The local player's dot is recognised by its white colour alone; a teammate drawn in white
    // would fail the size and position checks below.
    if (background.color != eng::WHITE) continue;
    own_found = true;
    EXPECT_NEAR(node.size.x, 19.5f, 0.5f);
    EXPECT_NEAR(node.center().x, inner.x + 788.0f * at.x / 100.0f, 0.5f);
    EXPECT_NEAR(node.center().y, inner.y + 524.0f * at.y / 100.0f, 0.5f);
  }
  EXPECT_TRUE(own_found);
  EXPECT_EQ(shown, 4u);  // the practice team; the bots of the other team are not revealed

  eng::Query<const eng::Text&, eng::With<HudLocation>> line(r.world(), {});
  ASSERT_TRUE(line.single());
  EXPECT_FALSE(std::get<1>(*line.single()).value.empty());

  r.resource<MapView>().map_open = false;
  r.step();
  // The same frame entity is looked up again after the step: closing the map resizes the node and
  // does not spawn another.
  const eng::ComputedNode& corner = computed(frames[0]);
  EXPECT_NEAR(corner.position.x, 1280.0f - 18.0f - 216.0f, 0.5f);
  EXPECT_NEAR(corner.position.y, 16.0f, 0.5f);
  for (eng::Entity label : nodes<MapPlaceLabel>()) EXPECT_FALSE(computed(label).visible);
}

TEST_F(MinimapInTheGame, ThePictureTakesThePaintWithinAQuarterSecond) {
  r.step(2);
  ASSERT_EQ(r.state(), AppState::Match);
  const MinimapImage& map = r.resource<MinimapImage>();
  // The table has one entry for each pixel of the picture, negative where the pixel shows no
  // paintable cell. The search stops at the first pixel that has one.
  std::size_t floor = 0;
  while (floor < map.atlas_cells.size() && map.atlas_cells[floor] < 0) ++floor;
  ASSERT_LT(floor, map.atlas_cells.size());
  // The cell is set directly in the grid, so the picture has to pick the change up by itself.
  r.resource<paint::PaintGrid>().cells[static_cast<std::size_t>(map.atlas_cells[floor])] = 2;
  // Sixteen steps would come to exactly 0.25 s; the seventeenth gives about 0.266 s and so clears
  // the limit.
  r.step(17);  // 17 / 64 s passes 0.25 s
  const std::vector<std::uint8_t>& rgba = map.image->rgba;
  // Each pixel takes four bytes, red, green, blue and alpha. A cell value of 2 gives the colour
  // that a zone owned by team 1 has, fully opaque.
  EXPECT_EQ(rgba[4 * floor], 0);
  EXPECT_EQ(rgba[4 * floor + 1], 196);
  EXPECT_EQ(rgba[4 * floor + 2], 212);
  EXPECT_EQ(rgba[4 * floor + 3], 255);
}

}  // namespace
}  // namespace quillmere::minimap
