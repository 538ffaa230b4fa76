// The HUD tree, in drawing order: later siblings draw over earlier ones.
#include "ui/hud_layout.hpp"

#include <glm/gtc/constants.hpp>
#include <string>
#include <utility>

#include "eng/app/state.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "input/player_input.hpp"
#include "shared/app_state.hpp"
#include "ui/edge_pin.hpp"
#include "ui/hud_common.hpp"
#include "ui/palette.hpp"
#include "ui/screen_pieces.hpp"
#include "ui/team_colour.hpp"

namespace quillmere::ui {
namespace {

// Builds the in-match elements and gives them their starting look; the values come later from the
// refreshers. spawn_hud makes the root, then either adds an element itself or hands the root to a
// helper that adds a whole group, such as the score track or the touch layer. Styles are composed
// by small functions that take and return a style by value, and hud_text returns the new entity so
// that its marker components can be inserted on it. The order of the spawn calls is the layering,
// so moving a call changes what covers what. Elements given MarkerKeepOut are the panels that
// edge-pinned screen markers slide clear of.
constexpr eng::Color DARK_TRACK = eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.55f);
constexpr eng::Color TOUCH_EDGE = eng::Color::srgb(1.0f, 1.0f, 1.0f, 0.6f);
constexpr eng::Color HINT = eng::Color::srgb(1.0f, 1.0f, 1.0f, 0.75f);
// 45 degrees in radians. It turns the two bars of the hit cross into an X and the square enemy
// marker into a diamond.
constexpr float EIGHTH_TURN = glm::quarter_pi<float>();

eng::Style absolute() {
  eng::Style style;
  style.position_type = eng::PositionType::Absolute;
  return style;
}

eng::Style absolute_at(eng::Val left, eng::Val top) {
  eng::Style style = absolute();
  style.left = left;
  style.top = top;
  return style;
}

// Works on its own copy of the style, so calls nest, as in sized(absolute_at(...), ...), and
// passing {} starts from the default style.
eng::Style sized(eng::Style style, eng::Val width, eng::Val height) {
  style.width = width;
  style.height = height;
  return style;
}

// A full-width strip at `top` that centres its one text.
eng::Style centred_strip(eng::Val top) {
  eng::Style style = absolute();
  style.top = top;
  // Spanning the whole parent keeps the text in the middle however long it gets; the strip itself
  // draws nothing.
  style.width = eng::percent(100.0f);
  style.justify_content = eng::JustifyContent::Center;
  return style;
}

// A full-width column that centres its children across; the caller anchors it.
eng::Style centred_column() {
  eng::Style style = absolute();
  style.width = eng::percent(100.0f);
  style.flex_direction = eng::FlexDirection::Column;
  style.align_items = eng::AlignItems::Center;
  return style;
}

// Centres on both axes, so the result is the same whichever way the children flow.
eng::Style centring(eng::Style style) {
  style.align_items = eng::AlignItems::Center;
  style.justify_content = eng::JustifyContent::Center;
  return style;
}

// Every HUD text casts the same soft shadow.
eng::Entity hud_text(eng::Commands& cmd, eng::Entity parent, std::string text, float size,
                     eng::Color colour = TEXT_BRIGHT, eng::Style style = {}) {
  const eng::Entity e = text_node(cmd, parent, std::move(text), size, colour, style);
  cmd.entity(e).insert(eng::TextShadow{});
  return e;
}

void spawn_top(eng::Commands& cmd, eng::Entity root) {
  eng::Style column = centred_column();
  column.top = eng::px(12.0f);
  // This column spans the full width, so the keep-out marker goes on the clock and the track
  // instead. On the column it would bar screen markers from the whole strip.
  const eng::Entity top = cmd.spawn_child(root, column);
  // The text is a placeholder until update_hud_clock first writes the time left.
  cmd.entity(hud_text(cmd, top, "3:00", 30.0f)).insert(HudTimer{}, MarkerKeepOut{});
  eng::Style track = sized({}, eng::px(420.0f), eng::px(14.0f));
  // The cap takes over where the column is narrower than 600 units, since 70% of 600 is 420.
  track.max_width = eng::percent(70.0f);
  track.margin.top = eng::px(4.0f);
  track.overflow = eng::Overflow::Clip;
  // Pushes the two fills to opposite ends, so they grow toward each other and meet in the middle
  // when both reach 50%. The clipping above keeps their square corners inside the rounded track.
  track.justify_content = eng::JustifyContent::SpaceBetween;
  const eng::Entity bar = cmd.spawn_child(top, track, eng::BorderRadius::all(eng::px(7.0f)),
                                          eng::BackgroundColor{DARK_TRACK}, MarkerKeepOut{});
  // The team number is also the index update_team_fills uses into its two shares, so it must stay
  // below 2.
  for (std::uint8_t team = 0; team < 2; ++team) {
    cmd.spawn_child(bar, HudBar{team}, sized({}, eng::percent(0.0f), eng::percent(100.0f)),
                    eng::BackgroundColor{team_colour(team)});
  }
}

// The ring and the hit cross get a full-window container apiece. As siblings in one container they
// would be laid out side by side rather than both in the exact middle.
void spawn_crosshairs(eng::Commands& cmd, eng::Entity root) {
  const eng::Style container = centring(full_window());
  // A corner radius of 5, half the side of 10, makes this square a circle.
  eng::Style ring = sized({}, eng::px(10.0f), eng::px(10.0f));
  ring.border = eng::UiRect::all(eng::px(2.0f));
  // Its visibility is the deathcam's to switch while the player is down.
  cmd.spawn_child(cmd.spawn_child(root, container), HudCrosshair{}, ring,
                  eng::BorderRadius::all(eng::px(5.0f)), eng::BorderColor::all(eng::WHITE),
                  eng::Visibility::Inherited);

  const eng::Entity cross =
      cmd.spawn_child(cmd.spawn_child(root, container), HudHitCross{},
                      centring(sized({}, eng::px(34.0f), eng::px(34.0f))), eng::Visibility::Hidden);
  // The bars are absolute so that they lie over one another in the centre of the cross instead of
  // sharing its width.
  for (const float turn : {EIGHTH_TURN, -EIGHTH_TURN}) {
    cmd.spawn_child(cross, sized(absolute(), eng::px(34.0f), eng::px(3.0f)),
                    eng::BackgroundColor{eng::WHITE}, eng::UiTransform{turn});
  }
}

// The whole panel is one keep-out area, with the health row above the ink row.
void spawn_status_panel(eng::Commands& cmd, eng::Entity root) {
  eng::Style panel_style = absolute_at(eng::px(18.0f), eng::px(18.0f));
  panel_style.flex_direction = eng::FlexDirection::Column;
  const eng::Entity panel = cmd.spawn_child(root, panel_style, MarkerKeepOut{});
  for (const bool health : {true, false}) {
    eng::Style row_style;
    row_style.margin.bottom = eng::px(5.0f);
    row_style.align_items = eng::AlignItems::Center;
    const eng::Entity row = cmd.spawn_child(panel, row_style);
    eng::Style label;
    // A fixed label width lines the two bars up, although the two words differ in length.
    label.width = eng::px(34.0f);
    text_node(cmd, row, health ? "HP" : "INK", 14.0f, TEXT_BRIGHT, label);
    eng::Style track = sized({}, eng::px(170.0f), eng::px(12.0f));
    track.overflow = eng::Overflow::Clip;
    const eng::Entity bar = cmd.spawn_child(row, track, eng::BorderRadius::all(eng::px(4.0f)),
                                            eng::BackgroundColor{DARK_TRACK});
    // Both fills start full and stay so until update_champion_bars finds a local champion.
    const eng::Style fill = sized({}, eng::percent(100.0f), eng::percent(100.0f));
    if (health) {
      cmd.spawn_child(bar, HudHealth{}, fill,
                      eng::BackgroundColor{eng::Color::srgb(0.4f, 0.9f, 0.45f)});
    } else {
      cmd.spawn_child(bar, HudInk{}, fill, eng::BackgroundColor{eng::WHITE});
    }
  }
}

void spawn_special(eng::Commands& cmd, eng::Entity root) {
  eng::Style column = centred_column();
  // Anchored by its bottom edge, so the column grows upward when the label gets taller.
  column.bottom = eng::px(22.0f);
  const eng::Entity special = cmd.spawn_child(root, column);
  // The label starts empty, and keep_out_rects skips empty rectangles, so it holds no space from
  // the screen markers until it has text.
  cmd.entity(hud_text(cmd, special, "", 17.0f)).insert(HudSpecialLabel{}, MarkerKeepOut{});
  eng::Style track = sized({}, eng::px(260.0f), eng::px(9.0f));
  track.margin.top = eng::px(4.0f);
  track.overflow = eng::Overflow::Clip;
  const eng::Entity bar = cmd.spawn_child(
      special, track, eng::BorderRadius::all(eng::px(4.0f)),
      eng::BackgroundColor{eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.6f)}, MarkerKeepOut{});
  cmd.spawn_child(bar, HudSpecialBar{}, sized({}, eng::percent(0.0f), eng::percent(100.0f)),
                  eng::BackgroundColor{eng::Color::srgb(1.0f, 0.86f, 0.3f)});
}

// Makes one disc with its label. The row is stored on both, so that code finding either one can
// look up its entry in TOUCH_BUTTONS.
void spawn_touch_button(eng::Commands& cmd, eng::Entity layer, std::size_t row) {
  const input::TouchButton& b = input::TOUCH_BUTTONS[row];
  eng::Style disc = centring(sized(absolute(), eng::px(2.0f * b.radius), eng::px(2.0f * b.radius)));
  // The table gives the disc's centre as distances from the window's edges, while the style wants
  // the disc's near edge, hence the subtraction. With x 100 and radius 40 the disc is 80 wide and
  // starts 60 from the right, which puts its centre at 100. The vertical offset works the same
  // way, from the top or the bottom as the row says.
  disc.right = eng::px(b.x - b.radius);
  (b.top ? disc.top : disc.bottom) = eng::px(b.y - b.radius);
  disc.border = eng::UiRect::all(eng::px(2.0f));
  const eng::Entity view = cmd.spawn_child(
      layer, TouchButtonView{row}, disc, eng::BorderRadius::all(eng::percent(50.0f)),
      eng::BackgroundColor{eng::Color::srgb(0.03f, 0.04f, 0.07f, 0.42f)},
      eng::BorderColor::all(TOUCH_EDGE));
  const eng::Entity label = hud_text(cmd, view, std::string(b.label), 15.0f);
  cmd.entity(label).insert(TouchButtonLabel{row}, eng::TextLayout{eng::Justify::Center});
}

void spawn_touch_layer(eng::Commands& cmd, eng::Entity root) {
  // Hidden here and switched as a whole by update_touch_layer; children whose visibility is
  // Inherited follow it.
  const eng::Entity layer =
      cmd.spawn_child(root, TouchOverlay{}, full_window(), eng::Visibility::Hidden);
  for (std::size_t row = 0; row < input::TOUCH_BUTTONS.size(); ++row)
    spawn_touch_button(cmd, layer, row);
  eng::Style ring = sized(absolute(), eng::px(180.0f), eng::px(180.0f));
  ring.border = eng::UiRect::all(eng::px(3.0f));
  cmd.spawn_child(layer, TouchStickRing{}, ring, eng::BorderRadius::all(eng::percent(50.0f)),
                  eng::BorderColor::all(TOUCH_EDGE));
  // Spawned after the ring so that the knob draws over it. Both get a size here but no offset.
  cmd.spawn_child(layer, TouchStickKnob{}, sized(absolute(), eng::px(64.0f), eng::px(64.0f)),
                  eng::BorderRadius::all(eng::percent(50.0f)),
                  eng::BackgroundColor{eng::Color::srgb(1.0f, 1.0f, 1.0f, 0.5f)});
  eng::Style move_hint = absolute();
  move_hint.left = eng::px(68.0f);
  move_hint.bottom = eng::px(240.0f);
  // The hint has a visibility of its own, so it can be hidden while the rest of the layer stays on
  // show.
  cmd.entity(hud_text(cmd, layer, "DRAG TO MOVE", 18.0f, HINT, move_hint))
      .insert(TouchHint{}, eng::Visibility::Inherited);
  eng::Style aim_hint = absolute();
  aim_hint.right = eng::percent(30.0f);
  aim_hint.top = eng::percent(45.0f);
  cmd.entity(hud_text(cmd, layer, "DRAG TO AIM", 18.0f, HINT, aim_hint))
      .insert(TouchHint{}, eng::Visibility::Inherited);
}

}  // namespace

void spawn_hud(eng::Commands cmd) {
  const eng::Entity root = cmd.spawn(eng::StateScoped<AppState>{AppState::Match}, full_window(),
                                     eng::ZIndex{HUD_TEXT_Z});
  // First under the root, so the red rim lies beneath the other elements. The gradient starts
  // empty, and the marker's initial level is one vignette_level cannot return, so the first
  // refresh with a local champion draws it.
  cmd.spawn_child(
      root, HudVignette{},
      sized(absolute_at(eng::px(0.0f), eng::px(0.0f)), eng::percent(100.0f), eng::percent(100.0f)),
      eng::BackgroundGradient{});
  spawn_top(cmd, root);
  spawn_crosshairs(cmd, root);

  // Just right of the crosshair and a little above it. The left edge is fixed, so more digits
  // extend the number away from the centre.
  cmd.entity(hud_text(cmd, root, "", 26.0f, eng::Color::srgb(1.0f, 0.9f, 0.45f),
                      absolute_at(eng::percent(52.0f), eng::percent(44.0f))))
      .insert(HudDamage{});
  cmd.entity(hud_text(cmd, cmd.spawn_child(root, centred_strip(eng::percent(18.0f))), "", 34.0f,
                      eng::WHITE))
      .insert(HudBanner{}, MarkerKeepOut{});
  cmd.entity(hud_text(cmd, cmd.spawn_child(root, centred_strip(eng::percent(62.0f))), "", 22.0f,
                      eng::Color::srgb(1.0f, 0.55f, 0.3f)))
      .insert(HudInkWarning{});
  // Starts at 45% of the width, so a bar 10% wide ends at 55% and is centred below the crosshair.
  cmd.spawn_child(root, HudCharge{},
                  sized(absolute_at(eng::percent(45.0f), eng::percent(54.0f)), eng::percent(0.0f),
                        eng::px(5.0f)),
                  eng::BackgroundColor{eng::WHITE});
  cmd.entity(hud_text(cmd, cmd.spawn_child(root, centred_strip(eng::percent(28.0f))), "", 56.0f))
      .insert(HudCenter{}, eng::TextLayout{eng::Justify::Center}, MarkerKeepOut{});

  spawn_status_panel(cmd, root);
  // Shares the status panel's left offset of 18 and must stay below its two rows; the offsets are
  // set by hand, so a taller panel needs a larger top here.
  cmd.entity(
         hud_text(cmd, root, "", 15.0f, TEXT_BRIGHT, absolute_at(eng::px(18.0f), eng::px(68.0f))))
      .insert(HudBombReady{}, MarkerKeepOut{});
  spawn_special(cmd, root);

  // A white sheet with alpha 0, invisible until its alpha is raised. Without the z-index the
  // elements spawned after it, such as the feed and the touch layer, would draw over it.
  cmd.spawn_child(
      root, HudBlind{},
      sized(absolute_at(eng::px(0.0f), eng::px(0.0f)), eng::percent(100.0f), eng::percent(100.0f)),
      eng::ZIndex{5}, eng::BackgroundColor{eng::Color::srgb(1.0f, 1.0f, 1.0f, 0.0f)});
  cmd.entity(hud_text(cmd, root, "", 30.0f, eng::Color::srgb(0.6f, 0.85f, 1.0f),
                      absolute_at(eng::percent(38.0f), eng::percent(36.0f))))
      .insert(HudScramble{});
  // Turned by 45 degrees, the 14-unit square measures about 20 from tip to tip.
  eng::Style diamond = sized(absolute(), eng::px(14.0f), eng::px(14.0f));
  diamond.border = eng::UiRect::all(eng::px(2.0f));
  // A fixed pool, spawned hidden, because the tree is not reshaped during a match. No more than
  // HUD_MARKER_COUNT enemies can be marked at once.
  for (std::size_t i = 0; i < HUD_MARKER_COUNT; ++i) {
    cmd.spawn_child(root, HudMarker{}, diamond,
                    eng::BorderColor::all(eng::Color::srgb(1.0f, 0.22f, 0.2f)),
                    eng::UiTransform{EIGHTH_TURN}, eng::Visibility::Hidden);
  }
  eng::Style feed = absolute();
  // Set from the right with no left offset, so longer lines extend toward the middle of the
  // screen.
  feed.right = eng::px(FEED_RIGHT);
  feed.top = eng::px(FEED_TOP);
  cmd.entity(hud_text(cmd, root, "", FEED_SIZE, TEXT_BRIGHT, feed))
      .insert(HudFeed{}, eng::TextLayout{eng::Justify::Right}, MarkerKeepOut{});
  // Last, so the touch controls draw over the HUD's other elements, apart from the blinding sheet
  // with its z-index.
  spawn_touch_layer(cmd, root);
}

}  // namespace quillmere::ui
