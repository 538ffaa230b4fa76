// Stadium props: grandstand, jumbotron housing, floodlight, gate, drum stack and bomb.
#include <cmath>
#include <numbers>

#include "eng/core/check.hpp"
#include "prop_kit.hpp"
#include "props.hpp"

namespace quillmere::assetgen {
namespace {

// Models six stadium props out of simple solids, each prop built by its own function that fills a
// PropKit with geometry sorted by surface kind. A caller passes an index to build_stadium_prop,
// which picks the builder, runs it on a fresh kit and returns the encoded bytes. The builders
// share no state beyond the colour constants, so they can run in any order. Details such as
// stripes and bands are set a few thousandths proud of the surface behind them, because faces in
// the same plane would flicker against one another.
constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0F;

constexpr Srgb CONCRETE{168, 170, 174};
constexpr Srgb CONCRETE_DARK{110, 113, 120};
constexpr Srgb STEEL{150, 156, 166};
constexpr Srgb STEEL_DARK{62, 66, 76};
constexpr Srgb WHITE{236, 237, 240};
constexpr Srgb NAVY{34, 42, 66};
constexpr Srgb SCREEN_BLACK{14, 15, 18};
constexpr Srgb YELLOW{236, 186, 36};
constexpr Srgb BLUE{44, 96, 178};
constexpr Srgb RED{196, 52, 44};
constexpr Srgb PURPLE{120, 70, 170};
constexpr Srgb LIME{150, 200, 60};

// Seat colours run in blocks along a row, like a painted stadium bowl.
constexpr Srgb SEATS[] = {BLUE, WHITE, PURPLE, YELLOW, LIME, RED};

// Four tiers stepping down toward +Z; figures stand on the tread tops.
void grandstand(PropKit& k) {
  constexpr float BASE = -0.433F;
  constexpr float TREAD_Y[] = {-0.18F, -0.25F, -0.31F, -0.38F};
  // One more entry than there are tiers: tier t runs from EDGE_Z[t] to EDGE_Z[t + 1], so
  // neighbouring tiers meet without a gap.
  constexpr float EDGE_Z[] = {-0.37F, -0.175F, 0.01F, 0.19F, 0.37F};
  for (int t = 0; t < 4; ++t) {
    k.span(Matte, {-0.58F, BASE, EDGE_Z[t]}, {0.58F, TREAD_Y[t], EDGE_Z[t + 1]},
           t % 2 == 0 ? CONCRETE : CONCRETE_DARK);
    // White nosing on the front lip of the tread. It rises 0.002 above the tread and reaches 0.002
    // past the riser so that it shows from above and from the front.
    k.span(Painted, {-0.58F, TREAD_Y[t] - 0.006F, EDGE_Z[t + 1] - 0.004F},
           {0.58F, TREAD_Y[t] + 0.002F, EDGE_Z[t + 1] + 0.002F}, WHITE);
    constexpr int SEATS_PER_ROW = 20;
    for (int s = 0; s < SEATS_PER_ROW; ++s) {
      // Seats sit on a pitch of 1.07 / 20 = 0.0535, and taking 0.01 off the right side leaves a
      // gap between neighbours.
      const float x0 = -0.535F + 1.07F * static_cast<float>(s) / SEATS_PER_ROW;
      const float x1 = x0 + 1.07F / SEATS_PER_ROW - 0.01F;
      // Integer division makes blocks of four seats, and adding t shifts the pattern by one block
      // per tier. The sum can pass the end of the list: seat 19 on tier 3 gives 4 + 3 = 7, which
      // wraps to entry 1, white.
      const Srgb colour = SEATS[static_cast<std::size_t>((s / 4 + t) % 6)];
      k.span(Painted, {x0, TREAD_Y[t], EDGE_Z[t] + 0.004F},
             {x1, TREAD_Y[t] + 0.022F, EDGE_Z[t] + 0.05F}, colour);
      // The backrest starts at the height where the cushion ends, 0.022 above the tread, and is
      // only 0.01 deep against the cushion's 0.046.
      k.span(Painted, {x0, TREAD_Y[t] + 0.022F, EDGE_Z[t] + 0.004F},
             {x1, TREAD_Y[t] + 0.05F, EDGE_Z[t] + 0.014F}, colour);
    }
    for (const float side : {-1.0F, 1.0F}) {
      // The sign scales only the centre, not the half width, so the first corner stays the smaller
      // one on both sides.
      k.span(Painted, {0.58F * side - 0.02F, BASE, EDGE_Z[t]},
             {0.58F * side + 0.02F, TREAD_Y[t] + 0.04F, EDGE_Z[t + 1]}, NAVY);
    }
  }
  k.span(Painted, {-0.6F, BASE, -0.4F}, {0.6F, 0.04F, -0.37F}, NAVY);
  k.span(Painted, {-0.6F, -0.05F, -0.372F}, {0.6F, -0.01F, -0.366F}, WHITE);
  k.span(Steel, {-0.6F, 0.04F, -0.42F}, {0.6F, 0.06F, -0.12F}, STEEL);
  // Eight panels of 0.135 on a pitch of 0.14 close off the front. Their tops at -0.36 stand 0.02
  // above the lowest tread, and the colours start over at the seventh panel.
  for (int i = 0; i < 8; ++i) {
    const float x = -0.56F + 0.14F * static_cast<float>(i);
    k.span(Painted, {x, BASE, 0.37F}, {x + 0.135F, -0.36F, 0.385F},
           SEATS[static_cast<std::size_t>(i % 6)]);
    k.span(Painted, {x + 0.015F, -0.405F, 0.385F}, {x + 0.12F, -0.39F, 0.388F}, WHITE);
  }
}

// Housing around the separate screen quad (centre (0, 0.175, 0.112), 1.42 x 0.42).
void jumbotron(PropKit& k) {
  k.span(Painted, {-0.78F, -0.105F, -0.1F}, {0.78F, 0.455F, 0.1F}, NAVY);
  // The black backing is 0.01 larger than the screen quad on every side, and its face at z 0.104
  // stays behind the quad at 0.112. Keep added front details below that depth where they overlap
  // the screen.
  k.span(Matte, {-0.72F, -0.045F, 0.1F}, {0.72F, 0.395F, 0.104F}, SCREEN_BLACK);
  k.span(Painted, {-0.78F, -0.105F, 0.1F}, {0.78F, -0.07F, 0.108F}, WHITE);
  k.span(Painted, {-0.78F, 0.42F, 0.1F}, {0.78F, 0.455F, 0.108F}, WHITE);
  k.span(Painted, {-0.6F, 0.455F, -0.06F}, {0.6F, 0.53F, 0.06F}, RED);
  k.span(Painted, {-0.55F, 0.47F, 0.06F}, {0.55F, 0.515F, 0.064F}, WHITE);
  for (int i = 0; i < 7; ++i) {
    const float x = -0.66F + 0.22F * static_cast<float>(i);
    k.span(Steel, {x - 0.02F, -0.08F, -0.12F}, {x + 0.02F, 0.43F, -0.1F}, STEEL_DARK);
  }
  for (const float s : {-1.0F, 1.0F}) {
    k.span(Steel, {0.45F * s - 0.035F, -1.11F, -0.065F}, {0.45F * s + 0.035F, -0.105F, 0.005F},
           STEEL);
    k.span(Steel, {0.45F * s - 0.08F, -1.11F, -0.11F}, {0.45F * s + 0.08F, -1.09F, 0.05F},
           STEEL_DARK);
    // Each brace starts at one leg and ends at the other, so the two passes of the loop form an X
    // that crosses at x = 0. Its z of -0.03 is the middle of the legs' depth.
    k.rod(Steel, {0.45F * s, -1.0F, -0.03F}, {-0.45F * s, -0.35F, -0.03F}, 0.012F, STEEL_DARK);
  }
}

// Mast and a lamp head tilted down toward +Z, lamps on its front.
void floodlight(PropKit& k) {
  add_cylinder(k[Steel], glm::mat4(1.0F), 0.032F, 0.016F, -0.952F, 0.02F, 10,
               Paint{.color = linear(STEEL)});
  add_cylinder(k[Matte], glm::mat4(1.0F), 0.07F, 0.06F, -0.952F, -0.9F, 10,
               Paint{.color = linear(CONCRETE)});
  k.span(Steel, {-0.09F, -0.06F, -0.05F}, {0.09F, -0.05F, 0.07F}, STEEL_DARK);
  // The tilt is about 29 degrees and is applied before the move, so the head turns about its own
  // centre and not about the mast's origin.
  const glm::mat4 head = translate({0.0F, 0.07F, 0.02F}) * rotate_x(0.5F);
  add_box(k[Painted], head * scale({0.32F, 0.19F, 0.04F}), Paint{.color = linear(STEEL_DARK)});
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      // Lamp centres are given in the head's untilted frame, which keeps the grid centred: columns
      // run from -0.117 to 0.117 and rows from -0.058 to 0.058.
      const glm::vec3 c(-0.117F + 0.078F * static_cast<float>(col),
                        -0.058F + 0.058F * static_cast<float>(row), 0.022F);
      // Uses head without the housing's scale, which would otherwise shrink the lamps and their
      // spacing.
      add_box(k[Lamp], head * translate(c) * scale({0.066F, 0.048F, 0.008F}),
              Paint{.color = linear(WHITE)});
    }
  }
  k.rod(Steel, {0.0F, 0.0F, 0.0F}, {0.0F, 0.05F, -0.005F}, 0.02F, STEEL);
}

// An open frame 14 m wide: two pillars, a lintel with a sign, and a floor sill.
void gate(PropKit& k) {
  for (const float s : {-1.0F, 1.0F}) {
    k.span(Painted, {0.42F * s - 0.05F, -0.33F, -0.08F}, {0.42F * s + 0.05F, 0.26F, 0.08F}, NAVY);
    k.span(Painted, {0.42F * s - 0.055F, -0.33F, -0.085F}, {0.42F * s + 0.055F, -0.25F, 0.085F},
           CONCRETE_DARK);
    k.span(Painted, {0.42F * s - 0.052F, 0.0F, 0.08F}, {0.42F * s + 0.052F, 0.02F, 0.084F}, YELLOW);
  }
  // The lintel is 0.01 deeper than the pillars at front and back and overlaps their tops, so no
  // faces coincide where they meet.
  k.span(Painted, {-0.5F, 0.2F, -0.09F}, {0.5F, 0.32F, 0.09F}, NAVY);
  k.span(Painted, {-0.36F, 0.225F, 0.09F}, {0.36F, 0.295F, 0.095F}, WHITE);
  // Blocks and gaps are both 0.06 wide, so six blocks fill -0.33 to 0.33, centred on the white
  // sign.
  for (int i = 0; i < 6; ++i) {
    const float x = -0.33F + 0.12F * static_cast<float>(i);
    k.span(Painted, {x, 0.24F, 0.095F}, {x + 0.06F, 0.28F, 0.098F}, i % 2 == 0 ? RED : BLUE);
  }
  k.span(Matte, {-0.37F, -0.33F, -0.1F}, {0.37F, -0.254F, 0.1F}, CONCRETE);
}

// base is the centre of the drum's bottom, and the drum is 0.72 tall with a radius of 0.26. drums
// relies on both numbers for its stacking.
void barrel(PropKit& k, glm::vec3 base, Srgb colour) {
  add_cylinder(k[Painted], translate(base), 0.26F, 0.26F, 0.0F, 0.72F, 14,
               Paint{.color = linear(colour)});
  for (const float y : {0.22F, 0.5F}) {
    add_torus(k[Steel], translate(base + glm::vec3(0.0F, y, 0.0F)), 0.26F, 0.012F, 14, 4,
              Paint{.color = linear(STEEL)});
  }
  add_torus(k[Steel], translate(base + glm::vec3(0.0F, 0.712F, 0.0F)), 0.25F, 0.008F, 14, 4,
            Paint{.color = linear(STEEL_DARK)});
  add_cylinder(k[Painted], translate(base + glm::vec3(0.0F, 0.36F, 0.0F)), 0.262F, 0.262F, -0.04F,
               0.04F, 14, Paint{.color = linear(WHITE)});
}

// Three drums with one on top, inside the 2 x 2 x 1.7 m blocker at scale 1.15.
void drums(PropKit& k) {
  constexpr Srgb colours[] = {YELLOW, BLUE, RED};
  for (int i = 0; i < 3; ++i) {
    // Steps of 2.0944, a third of a turn, starting at +Z. At 0.3 from the middle the drums stand
    // 0.3 * sqrt(3) = 0.52 apart, which is twice their radius, so they just touch.
    const float a = HALF_PI + static_cast<float>(i) * 2.0944F;
    barrel(k, {0.3F * std::cos(a), -0.84F, 0.3F * std::sin(a)}, colours[i]);
  }
  // The base height is -0.84 + 0.72 = -0.12, the tops of the lower drums. The stack is 1.44 tall,
  // or 1.656 at scale 1.15, which fits under the 1.7 m limit.
  barrel(k, {0.04F, -0.12F, -0.02F}, YELLOW);
}

// A round paint bomb with a cap, about one unit across, centred on the origin.
void bomb(PropKit& k) {
  add_sphere(k[Painted], scale(glm::vec3(0.42F)), 10, 16, Paint{.color = linear(WHITE)});
  add_torus(k[Matte], glm::mat4(1.0F), 0.42F, 0.03F, 18, 6, Paint{.color = linear(STEEL_DARK)});
  add_torus(k[Matte], rotate_x(HALF_PI), 0.42F, 0.02F, 18, 6, Paint{.color = linear(STEEL_DARK)});
  // The cap starts at 0.34, inside the sphere, so its flat bottom is hidden by the curved surface.
  add_cylinder(k[Steel], glm::mat4(1.0F), 0.12F, 0.1F, 0.34F, 0.45F, 12,
               Paint{.color = linear(STEEL)});
  add_cylinder(k[Lamp], glm::mat4(1.0F), 0.05F, 0.05F, 0.45F, 0.49F, 10,
               Paint{.color = linear(WHITE)});
}

using Builder = void (*)(PropKit&);
// The order must match STADIUM_PROPS, since one index selects both builder and name. The assertion
// below compares only the counts and will not notice two swapped entries.
constexpr Builder BUILDERS[] = {grandstand, jumbotron, floodlight, gate, drums, bomb};
static_assert(std::size(BUILDERS) == STADIUM_PROPS.size());

}  // namespace

std::vector<std::uint8_t> build_stadium_prop(std::size_t index) {
  // Must come before the lookup, because indexing the plain BUILDERS array has no bounds check of
  // its own.
  CHECK(index < STADIUM_PROPS.size(), "a stadium prop exists for the index");
  PropKit kit;
  BUILDERS[index](kit);
  return kit.encode(std::string(STADIUM_PROPS[index]));
}

}  // namespace quillmere::assetgen
