// The jumbotrons' systems: the screens built once at start-up, the scoreboard redrawn twice a
// second in every state.
#pragma once

#include "eng/app/state.hpp"
#include "eng/app/system_param.hpp"
#include "eng/asset/assets.hpp"
#include "eng/asset/handle.hpp"
#include "eng/asset/image.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/render/material.hpp"
#include "eng/render/mesh.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "shared/app_state.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::stadium {

inline constexpr float JUMBOTRON_REDRAW_SECONDS = 0.5f;

// The one scoreboard image both screens show.
struct JumbotronScreen {
  eng::Handle<eng::Image> image;
  // Seconds to the next redraw; 0 draws in the first frame.
  float timer = 0.0f;
};

// The glowing screen material: lit, with the scoreboard as its base colour and its emission.
eng::StandardMaterial screen_material(eng::Handle<eng::Image> image);

// Start-up: the image, the screen material and mesh, both screens, and JumbotronScreen.
void build_jumbotrons(eng::Commands commands, eng::ResMut<eng::Assets<eng::Image>> images,
                      eng::ResMut<eng::Assets<eng::Mesh>> meshes,
                      eng::ResMut<eng::Assets<eng::StandardMaterial>> materials);

// Every state: at most twice a second, the board redrawn from the clock, the mode's scores or
// the painted floor; taking the image for writing makes the renderer upload it again.
void refresh_jumbotron(eng::Res<eng::Time> time, eng::Res<eng::State<AppState>> state,
                       eng::Res<sim::MatchClock> clock, eng::Res<modes::ModeState> mode,
                       eng::Res<paint::PaintGrid> grid, eng::ResMut<JumbotronScreen> screen,
                       eng::ResMut<eng::Assets<eng::Image>> images);

}  // namespace quillmere::stadium
