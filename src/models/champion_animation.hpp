// Animating match champions from their simulation state: placement, body facing, the clip and
// its speed, the dive form, what is hidden, and the movement cues (footsteps, landings, dive
// splashes, the landing dip of the local player's view).
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>

#include "arena/arena.hpp"
#include "eng/anim/animation.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/hierarchy.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"
#include "models/champion_assets.hpp"
#include "models/champion_rig.hpp"
#include "models/champion_visuals.hpp"
#include "shared/camera_fx.hpp"
#include "shared/sfx_queue.hpp"
#include "shared/vfx_queue.hpp"
#include "sim/champion.hpp"

namespace quillmere::models {

inline constexpr float CLIP_FADE = 0.14f;
// A knocked-out champion disappears this long after falling.
inline constexpr float HIDE_AFTER_DOWN = 1.5f;
// The local player's own model hides when the camera comes this close to its head point.
inline constexpr float CAMERA_HIDE_DISTANCE = 1.9f;

// Per-frame blend factors from the frame delta and the elapsed time.
struct FrameFactors {
  float pulse = 1.0f;      // 1 + 0.06 sin(14 t)
  float dive_step = 0.0f;  // the largest change of the dive blend: dt / 0.14
  float turn = 0.0f;       // min(12 dt, 1)
  float reach = 0.0f;      // min(10 dt, 1)
};
FrameFactors frame_factors(float dt, float elapsed);

// Where the body turns: the aim while firing, charging or rolling; else the direction of travel
// above 1 m/s, else the aim.
struct Facing {
  float target = 0.0f;
  bool aim = false;
};
Facing facing_of(const sim::Champion& champion);

// body_yaw moved toward target by the share `turn`, the shorter way round.
float turn_body_yaw(float body_yaw, float target, float turn);

// The footstep number of a footstep distance: one per pi (about 1.2 m walked), saturating.
std::int32_t footstep_index(float step_distance);

// The local player's view dip after a landing from `air_time` seconds up, metres.
float landing_dip(float air_time);

struct ClipChoice {
  std::uint8_t clip = clips::IDLE;
  float speed = 1.0f;
  float reach_target = 1.0f;
};
// The first row of the clip table that applies, from the velocity in the champion's own frame.
ClipChoice choose_clip(const sim::Champion& champion, bool aim_facing);

// The model's squash into the dive form: wider, flatter.
glm::vec3 dive_form_scale(float dive_blend);
// The blob's shape: a thin pulsing puddle while swimming, a taller blob in the dive form
// elsewhere, fading while the champion lies still.
glm::vec3 dive_blob_scale(bool swimming, float pulse, float dive_blend, float still_time);

// What one frame of a champion's rig asks to be heard and seen.
struct RigCues {
  // Dive or Surface, for champions other than the local player's.
  std::optional<audio::SoundCue> dive_sound;
  bool dive_burst = false;
  bool step = false;
  // The "land" cue and its burst.
  bool landed = false;
  std::optional<float> dip;
};

// A champion's frame on its rig: down time, dive change, footsteps, landing, dive blend and body
// yaw, plus the still time of a swimmer.
RigCues advance_rig(ChampionRig& rig, const sim::Champion& champion, bool local,
                    const FrameFactors& factors, float dt);

// Whether the dive blob shows.
bool dive_blob_shown(const ChampionRig& rig, const sim::Champion& champion, bool local);

// The frame factors of this frame.
FrameFactors frame_factors(const eng::Time& time);

// The placed champions (those with a Transform) and the further terms, the rig or With<ChampionRig>
// among them: the champions the animation works on.
template <class... Terms>
using RiggedChampions = eng::Query<const sim::Champion&, Terms..., eng::With<eng::Transform>>;

// Update in Match, in this order; all but the placement read the rigs as advanced this frame.
// The champion entity at its simulation position and aim.
void place_match_champions(
    eng::Query<const sim::Champion&, eng::Transform&, eng::With<ChampionRig>> champions);
// Each rig's frame (advance_rig) and the cues it asks for: sounds, bursts, the local dip.
void advance_champion_rigs(eng::Res<eng::Time> time, eng::Query<const sim::Champion&> all_champions,
                           RiggedChampions<ChampionRig&> champions,
                           eng::ResMut<audio::SfxQueue> sfx, eng::ResMut<vfx::VfxQueue> vfx,
                           eng::ResMut<vfx::CameraFx> camera_fx);
// A knocked-out champion hides HIDE_AFTER_DOWN after falling.
void hide_downed_champions(RiggedChampions<const ChampionRig&, eng::Visibility&> champions);
// The model's body facing and dive squash; hidden in the full dive form, and for the local
// player when the camera is inside its head.
void pose_champion_models(
    eng::Res<arena::Arena> arena, eng::Query<const sim::Champion&> all_champions,
    RiggedChampions<const ChampionRig&> champions,
    eng::Query<eng::Transform&, eng::Visibility&, eng::With<ModelLoadout>> models);
// The clip choice started or kept, at its speed, and the hand's reach.
void play_champion_clips(eng::Res<eng::Time> time, eng::Res<ChampionAssets> assets,
                         RiggedChampions<ChampionRig&> champions,
                         eng::Query<eng::AnimationPlayer&, eng::AnimationTransitions&> players);
// The effect orb child shows while shielded or armoured and standing.
void show_effect_orbs(RiggedChampions<const eng::Children&, eng::With<ChampionRig>> champions,
                      eng::Query<eng::Visibility&, eng::With<EffectOrb>> orbs);
// The dive blob child: shown (dive_blob_shown) and shaped (dive_blob_scale).
void shape_dive_blobs(
    eng::Res<eng::Time> time, eng::Query<const sim::Champion&> all_champions,
    RiggedChampions<const ChampionRig&, const eng::Children&> champions,
    eng::Query<eng::Transform&, eng::Visibility&, eng::With<DiveBlob>, eng::Without<EffectOrb>>
        blobs);

}  // namespace quillmere::models
