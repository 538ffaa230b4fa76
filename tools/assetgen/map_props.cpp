// Map props: containers and barriers that fill cover boxes exactly, pads, silos,
// pipes, pumps, the crane with its crucible and the distant yard buildings.
#include <cmath>
#include <numbers>

#include "eng/core/check.hpp"
#include "prop_kit.hpp"
#include "props.hpp"

namespace quillmere::assetgen {
namespace {

// Models each map prop in code and encodes it as a file of its own. A builder receives an empty
// PropKit and adds boxes, rods, lathes and extrusions to the geometry of the material it names;
// build_map_prop picks the builder by index and encodes the result. Builders share only constants,
// so one can change without affecting another. Parts are overlapped or offset by a few thousandths
// on purpose, so those small numbers matter.
constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0F;
constexpr float TAU = 2.0F * std::numbers::pi_v<float>;

// Written as sRGB values. Code that fills a Paint itself passes them through linear(), since glTF
// vertex colours are linear, while the kit's box, span and rod take them as they stand.
constexpr Srgb CONTAINER_BLUE{64, 98, 140};
constexpr Srgb CONTAINER_ROOF{84, 116, 156};
constexpr Srgb CONCRETE{176, 176, 172};
constexpr Srgb CONCRETE_DARK{120, 122, 126};
constexpr Srgb STEEL{150, 156, 166};
constexpr Srgb STEEL_DARK{60, 64, 74};
constexpr Srgb WHITE{236, 237, 240};
constexpr Srgb YELLOW{236, 186, 36};
constexpr Srgb BLACK{30, 31, 35};
constexpr Srgb RED{190, 56, 46};
constexpr Srgb BRICK{150, 84, 64};
constexpr Srgb ROOF{92, 98, 108};
constexpr Srgb GREEN{70, 130, 90};

// Exactly 1.9 x 1.12 x 1.29: corner posts and rails reach the box, ribs the long sides.
void container(PropKit& k) {
  // Half the outer size: 0.95, 0.56 and 0.645 double to 1.9, 1.12 and 1.29. The body is smaller,
  // ending at x = 0.93, so the frame forms the outermost surface.
  constexpr glm::vec3 H{0.95F, 0.56F, 0.645F};
  k.box(Painted, {0.0F, 0.0F, 0.0F}, {1.86F, 1.08F, 1.25F}, CONTAINER_BLUE);
  k.box(Painted, {0.0F, 0.541F, 0.0F}, {1.84F, 0.02F, 1.22F}, CONTAINER_ROOF);
  for (int i = 0; i < 17; ++i) {
    // Ribs run from x = -0.8 to 0.8. Their inner side at 0.62 lies within the body's face at
    // 0.625, so no gap shows behind them.
    const float x = -0.8F + 0.1F * static_cast<float>(i);
    k.span(Painted, {x - 0.022F, -0.5F, -H.z}, {x + 0.022F, 0.5F, -0.62F}, CONTAINER_ROOF);
    k.span(Painted, {x - 0.022F, -0.5F, 0.62F}, {x + 0.022F, 0.5F, H.z}, CONTAINER_ROOF);
  }
  for (const float sx : {-1.0F, 1.0F}) {
    for (const float sz : {-1.0F, 1.0F}) {
      // Multiplying the thickness by the sign pulls the inner corner towards the centre on every
      // side: x runs from 0.905 to 0.95 on the right and from -0.905 to -0.95 on the left. The
      // corners therefore reach span in either order.
      k.span(Steel, {sx * H.x - 0.045F * sx, -H.y, sz * H.z - 0.045F * sz},
             {sx * H.x, H.y, sz * H.z}, STEEL_DARK);
    }
    for (const float sy : {-1.0F, 1.0F}) {
      k.span(Steel, {sx * H.x - 0.04F * sx, sy * H.y - 0.04F * sy, -H.z}, {sx * H.x, sy * H.y, H.z},
             STEEL_DARK);
    }
  }
  // These four rails along x complete the frame: with four posts and four rails along z, all
  // twelve edges of the box are covered.
  for (const float sy : {-1.0F, 1.0F}) {
    for (const float sz : {-1.0F, 1.0F}) {
      k.span(Steel, {-H.x, sy * H.y - 0.04F * sy, sz * H.z - 0.04F * sz}, {H.x, sy * H.y, sz * H.z},
             STEEL_DARK);
    }
  }
  // Bars on the +x end only. Centred at 0.935 with radius 0.012 they reach 0.947, inside the 0.95
  // limit, and are partly sunk in the body's face at 0.93.
  for (const float z : {-0.33F, -0.1F, 0.1F, 0.33F}) {
    k.rod(Steel, {0.935F, -0.5F, z}, {0.935F, 0.5F, z}, 0.012F, STEEL);
  }
  k.span(Painted, {-0.7F, 0.25F, 0.645F - 0.002F}, {-0.2F, 0.33F, 0.645F}, WHITE);
  k.span(Painted, {-0.7F, 0.25F, -0.645F}, {-0.2F, 0.33F, -0.643F}, WHITE);
}

// Exactly 1.9 x 0.906 x 0.78: a concrete jersey barrier with painted bands.
void barrier(PropKit& k) {
  // Points are (z, y), running from the +z foot over the top to the -z foot, the same way round as
  // the gable in hall. The extrusion along x supplies the length: four pieces of 0.475 make 1.9.
  const glm::vec2 outline[] = {{0.39F, -0.453F}, {0.39F, -0.37F},  {0.2F, -0.2F},
                               {0.12F, 0.453F},  {-0.12F, 0.453F}, {-0.2F, -0.2F},
                               {-0.39F, -0.37F}, {-0.39F, -0.453F}};
  for (int i = 0; i < 4; ++i) {
    const float x0 = -0.95F + 0.475F * static_cast<float>(i);
    add_extrusion(k[Matte], glm::mat4(1.0F), outline, x0, x0 + 0.475F,
                  Paint{.color = linear(i % 2 == 0 ? CONCRETE : CONCRETE_DARK)});
  }
  for (int i = 0; i < 6; ++i) {
    const float x = -0.85F + 0.3F * static_cast<float>(i);
    // The wall narrows upwards and is about 0.139 from the centre at y = 0.3, so a half depth of
    // 0.14 just clears it at the lower edge of the band. Moving the bands down would sink them
    // into the concrete.
    k.span(Painted, {x, 0.3F, -0.14F}, {x + 0.2F, 0.38F, 0.14F}, i % 2 == 0 ? YELLOW : BLACK);
  }
}

// A disc in the XY plane, thickness from z = 0 to 0.4.
void pad(PropKit& k) {
  // Turns the y axis of the cylinders and the lathe to +z, so the heights below are z values.
  const glm::mat4 to_z = rotate_x(HALF_PI);
  add_cylinder(k[Matte], to_z, 0.95F, 0.93F, 0.0F, 0.34F, 32,
               Paint{.color = linear(CONCRETE_DARK)});
  const ProfilePoint rim[] = {{0.8F, 0.34F}, {0.8F, 0.4F}, {0.92F, 0.4F}, {0.93F, 0.34F}};
  add_lathe(k[Steel], to_z, rim, 32, Paint{.color = linear(STEEL)});
  // Both discs start inside the base, whose top is at 0.34, and end at 0.37 and 0.38. The smaller
  // dark one stands 0.01 higher, leaving a white ring from radius 0.45 to 0.55.
  add_cylinder(k[Painted], to_z, 0.55F, 0.55F, 0.3F, 0.37F, 32, Paint{.color = linear(WHITE)});
  add_cylinder(k[Painted], to_z, 0.45F, 0.45F, 0.3F, 0.38F, 32, Paint{.color = linear(STEEL_DARK)});
}

// A storage silo inside a 4 x 4 x 8 m blocker at scale 4.25.
void silo(PropKit& k) {
  // Lathe points are (radius, y) from bottom to top; starting and ending at radius 0 closes both
  // ends. At scale 4.25 the hoops' outer radius of 0.46 becomes 1.955, within the 2 m half width,
  // and the 1.88 height becomes 7.99 m.
  const ProfilePoint body[] = {{0.0F, -0.95F}, {0.44F, -0.95F}, {0.44F, 0.6F}, {0.36F, 0.76F},
                               {0.2F, 0.85F},  {0.06F, 0.87F},  {0.0F, 0.87F}};
  add_lathe(k[Painted], glm::mat4(1.0F), body, 24, Paint{.color = linear(WHITE)});
  for (const float y : {-0.9F, -0.5F, -0.1F, 0.3F, 0.58F}) {
    add_torus(k[Steel], translate({0.0F, y, 0.0F}), 0.44F, 0.02F, 24, 4,
              Paint{.color = linear(STEEL)});
  }
  add_cylinder(k[Steel], glm::mat4(1.0F), 0.07F, 0.05F, 0.84F, 0.93F, 10,
               Paint{.color = linear(STEEL_DARK)});
  // Lies 0.002 outside the wall. It needs the same 24 segments as the body: the flat sides of a
  // 24-sided ring dip to about 0.438, so with another count the body's corners at 0.44 could show
  // through.
  add_cylinder(k[Painted], glm::mat4(1.0F), 0.442F, 0.442F, 0.05F, 0.2F, 24,
               Paint{.color = linear(GREEN)});
  for (const float x : {-0.06F, 0.06F}) {
    k.rod(Steel, {x, -0.95F, 0.452F}, {x, 0.6F, 0.452F}, 0.008F, STEEL_DARK);
  }
  for (int i = 0; i < 14; ++i) {
    const float y = -0.85F + 0.1F * static_cast<float>(i);
    k.rod(Steel, {-0.06F, y, 0.452F}, {0.06F, y, 0.452F}, 0.006F, STEEL_DARK);
  }
}

// Two fat pipes and a thin one along x, 1.85 long so 7.4 m placements join up.
void pipes(PropKit& k) {
  const struct {
    // The initialisers follow this order, z before y.
    float z, y, r;
    Srgb colour;
  } runs[] = {{-0.065F, -0.085F, 0.05F, RED},
              {0.065F, -0.085F, 0.05F, YELLOW},
              {0.0F, 0.0F, 0.025F, STEEL}};
  for (const auto& run : runs) {
    add_rod(k[Painted], {-0.925F, run.y, run.z}, {0.925F, run.y, run.z}, run.r, 12,
            Paint{.color = linear(run.colour)});
    // The collars start at -0.925 and 0.905 and are 0.02 long, so they end flush with the pipe and
    // do not run into the next placement.
    for (const float x : {-0.925F, 0.905F}) {
      add_rod(k[Steel], {x, run.y, run.z}, {x + 0.02F, run.y, run.z}, run.r + 0.005F, 12,
              Paint{.color = linear(STEEL_DARK)});
    }
  }
  // The crossbeam overlaps the undersides of the fat pipes, which reach down to -0.135. The post
  // on it ends at -0.02, slightly inside the thin pipe, whose underside is at -0.025.
  for (const float x : {-0.5F, 0.0F, 0.5F}) {
    k.span(Steel, {x - 0.02F, -0.14F, -0.12F}, {x + 0.02F, -0.1F, 0.12F}, STEEL_DARK);
    k.span(Steel, {x - 0.008F, -0.1F, -0.005F}, {x + 0.008F, -0.02F, 0.005F}, STEEL_DARK);
  }
}

// A round lift plate: a raised rim around a dark grate, top at y = 0.
void lift_pad(PropKit& k) {
  const ProfilePoint plate[] = {{0.0F, -0.1F},    {0.95F, -0.1F},  {0.95F, -0.004F},
                                {0.82F, -0.004F}, {0.8F, -0.025F}, {0.0F, -0.025F}};
  add_lathe(k[Steel], glm::mat4(1.0F), plate, 32, Paint{.color = linear(STEEL)});
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * TAU / 8.0F;
    add_box(k[Painted],
            rotate_y(a) * translate({0.88F, -0.002F, 0.0F}) * scale({0.07F, 0.0041F, 0.12F}),
            Paint{.color = linear(YELLOW)});
  }
  for (int i = -3; i <= 3; ++i) {
    const float z = 0.2F * static_cast<float>(i);
    // Half the chord of a circle of radius 0.78, which keeps each bar inside the rim's inner edge
    // at 0.8: 0.78 in the middle, about 0.5 at z = 0.6. More or wider-spaced bars must keep |z|
    // below 0.78, or the root has no real value.
    const float half = std::sqrt(0.78F * 0.78F - z * z);
    k.span(Matte, {-half, -0.028F, z - 0.015F}, {half, -0.012F, z + 0.015F}, BLACK);
  }
}

// A pump skid inside its 1 x 2 x 2.6 m blocker (scale 1.2, 1.9, 1.05).
void pump(PropKit& k) {
  k.span(Steel, {-0.8F, -0.68F, -0.45F}, {0.8F, -0.6F, 0.45F}, STEEL_DARK);
  // The turn about z sends +y to -x, so the range -0.4 to 0.35 becomes x from 0.05 down to -0.7.
  // That end at 0.05 meets the edge of the red casing, which is 0.35 - 0.3.
  add_cylinder(k[Painted], translate({-0.35F, -0.32F, 0.0F}) * rotate_z(HALF_PI), 0.22F, 0.22F,
               -0.4F, 0.35F, 16, Paint{.color = linear(GREEN)});
  add_cylinder(k[Painted], translate({0.35F, -0.25F, 0.0F}) * rotate_x(HALF_PI), 0.3F, 0.3F, -0.2F,
               0.2F, 16, Paint{.color = linear(RED)});
  k.rod(Painted, {0.35F, -0.25F, 0.0F}, {0.35F, 0.55F, 0.0F}, 0.08F, STEEL, 12);
  k.rod(Painted, {0.35F, 0.5F, 0.0F}, {0.8F, 0.5F, 0.0F}, 0.08F, STEEL, 12);
  add_torus(k[Steel], translate({0.35F, 0.62F, 0.0F}), 0.14F, 0.02F, 16, 6,
            Paint{.color = linear(YELLOW)});
  k.rod(Steel, {0.35F, 0.55F, 0.0F}, {0.35F, 0.62F, 0.0F}, 0.02F, STEEL_DARK);
  k.span(Painted, {-0.78F, -0.6F, 0.2F}, {-0.55F, 0.2F, 0.45F}, CONCRETE);
  // Vertex colour multiplies the material's colour in glTF, so near-white leaves the look of Lamp
  // and Ember parts to their materials.
  k.span(Lamp, {-0.74F, 0.05F, 0.45F}, {-0.68F, 0.11F, 0.47F}, WHITE);
  k.span(Ember, {-0.64F, 0.05F, 0.45F}, {-0.58F, 0.11F, 0.47F}, WHITE);
}

// A gantry: leg frames at |x| >= 0.95, feet at -0.48, a thin top beam and a trolley.
void crane(PropKit& k) {
  for (const float sx : {-1.0F, 1.0F}) {
    const float x = 1.0F * sx;
    for (const float z : {-0.09F, 0.09F}) {
      k.span(Painted, {x - 0.02F, -0.48F, z - 0.02F}, {x + 0.02F, 0.27F, z + 0.02F}, YELLOW);
      k.span(Matte, {x - 0.04F, -0.48F, z - 0.04F}, {x + 0.04F, -0.47F, z + 0.04F}, CONCRETE_DARK);
    }
    // Four bays of 0.18 climb from -0.45 to 0.27, the underside of the top beams. Changing the
    // count or the step needs the other adjusted to match.
    for (int i = 0; i < 4; ++i) {
      const float y0 = -0.45F + 0.18F * static_cast<float>(i);
      k.rod(Steel, {x, y0, -0.09F}, {x, y0 + 0.18F, 0.09F}, 0.006F, STEEL_DARK);
      k.rod(Steel, {x, y0 + 0.18F, -0.09F}, {x, y0 + 0.18F, 0.09F}, 0.006F, STEEL_DARK);
    }
  }
  for (const float z : {-0.09F, 0.09F}) {
    k.span(Painted, {-1.04F, 0.27F, z - 0.018F}, {1.04F, 0.31F, z + 0.018F}, YELLOW);
  }
  for (int i = 0; i < 10; ++i) {
    const float x = -0.9F + 0.2F * static_cast<float>(i);
    // Stripes lie across both beams and stand 0.002 above their tops at 0.31 and 0.002 beyond
    // their outer sides at 0.108.
    k.span(Painted, {x, 0.305F, -0.11F}, {x + 0.1F, 0.312F, 0.11F}, BLACK);
  }
  k.span(Steel, {-0.06F, 0.24F, -0.11F}, {0.06F, 0.27F, 0.11F}, STEEL_DARK);
}

// A hanging bowl of molten paint on three chains.
void crucible(PropKit& k) {
  // The profile climbs the outside, crosses the lip at y = 0.12 and comes down the inside to a
  // floor at 0.05.
  const ProfilePoint bowl[] = {{0.0F, -0.32F}, {0.22F, -0.3F}, {0.42F, -0.15F}, {0.5F, 0.08F},
                               {0.5F, 0.12F},  {0.44F, 0.12F}, {0.4F, 0.05F},   {0.0F, 0.05F}};
  add_lathe(k[Steel], glm::mat4(1.0F), bowl, 24, Paint{.color = linear(STEEL_DARK)});
  // The inner wall is about 0.411 from the axis at y = 0.07, so radius 0.41 nearly fills the bowl
  // without cutting through it. The lower face is hidden beneath the floor.
  add_cylinder(k[Ember], glm::mat4(1.0F), 0.41F, 0.41F, 0.04F, 0.07F, 24,
               Paint{.color = linear(WHITE)});
  add_torus(k[Painted], translate({0.0F, 0.1F, 0.0F}), 0.49F, 0.025F, 24, 6,
            Paint{.color = linear(RED)});
  // Three chains 120 degrees apart rise from the flat lip, which spans radius 0.44 to 0.5, and
  // meet on the axis.
  for (int i = 0; i < 3; ++i) {
    const float a = static_cast<float>(i) * TAU / 3.0F;
    k.rod(Steel, {0.46F * std::cos(a), 0.12F, 0.46F * std::sin(a)}, {0.0F, 1.7F, 0.0F}, 0.012F,
          STEEL);
  }
  add_torus(k[Steel], translate({0.0F, 1.72F, 0.0F}) * rotate_x(HALF_PI), 0.05F, 0.012F, 10, 4,
            Paint{.color = linear(STEEL)});
}

// A big shed with a gable roof and a strip of lit windows.
void hall(PropKit& k) {
  k.span(Matte, {-0.5F, -0.37F, -0.3F}, {0.5F, 0.05F, 0.3F}, BRICK);
  // Points are (z, y). The roof starts at the top of the walls and overhangs them by 0.02 on all
  // four sides.
  const glm::vec2 gable[] = {{0.32F, 0.05F}, {0.0F, 0.2F}, {-0.32F, 0.05F}};
  add_extrusion(k[Painted], glm::mat4(1.0F), gable, -0.52F, 0.52F, Paint{.color = linear(ROOF)});
  for (int i = 0; i < 10; ++i) {
    const float x = -0.45F + 0.095F * static_cast<float>(i);
    // The two values are the lower z of each pane, which is why they differ: the panes fill -0.301
    // to -0.3 and 0.3 to 0.301, just outside either wall.
    for (const float z : {-0.301F, 0.3F}) {
      k.span(Lamp, {x, -0.05F, z}, {x + 0.06F, 0.0F, z + 0.001F}, WHITE);
    }
  }
  k.span(Painted, {-0.15F, -0.37F, 0.3F}, {0.15F, -0.12F, 0.302F}, STEEL_DARK);
  k.rod(Steel, {-0.3F, 0.16F, 0.0F}, {0.3F, 0.16F, 0.0F}, 0.02F, STEEL_DARK);
}

// Twin chimneys with warning bands on a brick base.
void stacks(PropKit& k) {
  k.span(Matte, {-0.2F, -0.69F, -0.12F}, {0.2F, -0.55F, 0.12F}, BRICK);
  for (const float x : {-0.09F, 0.09F}) {
    // Starts at -0.55, the top of the base, and tapers upwards; the cap placed at 0.8 is 0.005
    // wider than the chimney there.
    add_cylinder(k[Matte], translate({x, 0.0F, 0.0F}), 0.055F, 0.04F, -0.55F, 0.8F, 12,
                 Paint{.color = linear(CONCRETE)});
    for (const float y : {0.55F, 0.7F}) {
      add_cylinder(k[Painted], translate({x, 0.0F, 0.0F}), 0.043F, 0.042F, y, y + 0.06F, 12,
                   Paint{.color = linear(RED)});
    }
    add_cylinder(k[Steel], translate({x, 0.0F, 0.0F}), 0.045F, 0.045F, 0.8F, 0.82F, 12,
                 Paint{.color = linear(STEEL_DARK)});
  }
}

// A lattice light tower with a platform and a beacon, footprint within +-0.3.
void tower(PropKit& k) {
  constexpr float BASE = -0.96F;
  constexpr float TOP = 0.7F;
  // Gives a point on one of the four leaning legs. The half width falls linearly from 0.28 at BASE
  // to 0.12 at TOP, so y = -0.13, halfway up, gives 0.2. Legs and braces both use it, which keeps
  // the braces attached if the taper changes.
  const auto corner = [](float y, float sx, float sz) {
    const float t = (y - BASE) / (TOP - BASE);
    const float half = 0.28F + (0.12F - 0.28F) * t;
    return glm::vec3(half * sx, y, half * sz);
  };
  for (const float sx : {-1.0F, 1.0F}) {
    for (const float sz : {-1.0F, 1.0F}) {
      k.rod(Painted, corner(BASE, sx, sz), corner(TOP, sx, sz), 0.012F, RED, 6);
    }
  }
  for (int i = 0; i < 6; ++i) {
    const float y0 = BASE + (TOP - BASE) * static_cast<float>(i) / 6.0F;
    const float y1 = BASE + (TOP - BASE) * static_cast<float>(i + 1) / 6.0F;
    // Each bay gets one diagonal on each of the four faces: the first rod lies on the side x = s,
    // the second on the side z = s.
    for (const float s : {-1.0F, 1.0F}) {
      k.rod(Steel, corner(y0, s, -1.0F), corner(y1, s, 1.0F), 0.005F, WHITE, 4);
      k.rod(Steel, corner(y0, -1.0F, s), corner(y1, 1.0F, s), 0.005F, WHITE, 4);
    }
  }
  k.span(Steel, {-0.2F, TOP, -0.2F}, {0.2F, TOP + 0.03F, 0.2F}, STEEL_DARK);
  k.span(Painted, {-0.1F, TOP + 0.03F, -0.1F}, {0.1F, TOP + 0.15F, 0.1F}, WHITE);
  k.span(Lamp, {-0.16F, TOP + 0.04F, 0.2F}, {0.16F, TOP + 0.12F, 0.21F}, WHITE);
  // With radius 0.03 and its centre at TOP + 0.18, the beacon rests on the cabin's top at TOP +
  // 0.15.
  add_sphere(k[Ember], translate({0.0F, TOP + 0.18F, 0.0F}) * scale(glm::vec3(0.03F)), 6, 8,
             Paint{.color = linear(WHITE)});
  // The widest part, which sets the footprint; the legs stand at 0.28 within it.
  k.span(Matte, {-0.3F, BASE, -0.3F}, {0.3F, BASE + 0.03F, 0.3F}, CONCRETE_DARK);
}

using Builder = void (*)(PropKit&);
// Must follow the order of MAP_PROPS, since one index selects both builder and name. The assertion
// below compares only the lengths: two swapped entries would still compile and store each prop
// under the other's name.
constexpr Builder BUILDERS[] = {container, barrier, pad,      silo, pipes,  lift_pad,
                                pump,      crane,   crucible, hall, stacks, tower};
static_assert(std::size(BUILDERS) == MAP_PROPS.size());

}  // namespace

// Starts from a fresh kit on every call, so nothing carries over between props and they can be
// built in any order.
std::vector<std::uint8_t> build_map_prop(std::size_t index) {
  CHECK(index < MAP_PROPS.size(), "a map prop exists for the index");
  PropKit kit;
  BUILDERS[index](kit);
  return kit.encode(std::string(MAP_PROPS[index]));
}

}  // namespace quillmere::assetgen
