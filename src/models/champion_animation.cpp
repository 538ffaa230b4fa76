// The per-frame rules of champion animation, and the system that applies them.
#include "models/champion_animation.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "catalogue/perk_catalogue.hpp"
#include "eng/core/check.hpp"
#include "input/camera_boom.hpp"
#include "sim/local_champion.hpp"

namespace quillmere::models {
namespace {

// Turns each champion's simulated state into a body yaw, clip, dive shape, sounds and splashes.
// Pure rules come first and the systems apply them. The ChampionRig carries what must last between
// frames: advance_rig moves it on and returns one-off cues, which advance_champion_rigs passes to
// the sound, effect and camera queues. Hiding, posing and blob shaping then read the rig, so they
// show this frame's values only if they run after that step. The clip system adds its own state,
// the current clip and the reach.
constexpr float RUN_TURN_SPEED = 1.0f;
constexpr float MOVING_SPEED = 0.5f;
constexpr float STILL_SWIM_SPEED = 4.0f;
constexpr float STILL_FADE = 0.7f;
constexpr float LANDING_AIR_TIME = 0.35f;

glm::quat yaw_rotation(float yaw) { return glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)); }

float horizontal_speed(const sim::Champion& c) {
  return std::sqrt(c.velocity.x * c.velocity.x + c.velocity.z * c.velocity.z);
}

void push_burst(vfx::VfxQueue& vfx, glm::vec3 at, std::uint32_t count, float speed, float size,
                std::uint8_t team) {
  vfx.bursts.push_back(vfx::DropletBurst{at, count, speed, size, team});
}

void push_cue(audio::SfxQueue& sfx, audio::SoundCue cue, glm::vec3 at) {
  sfx.requests.push_back(audio::SfxRequest{cue, true, at});
}

// The eye of the local player's camera within reach of its head hides its own model.
bool camera_inside_head(const arena::Arena& arena, const sim::Champion& c) {
  const input::CameraPose pose = input::camera_boom_pose(arena, c.position, c.yaw, c.pitch);
  return glm::distance(pose.eye, c.position + glm::vec3(0.0f, 1.2f, 0.0f)) < CAMERA_HIDE_DISTANCE;
}

}  // namespace

FrameFactors frame_factors(float dt, float elapsed) {
  // The sine term keeps the pulse between 0.94 and 1.06. The last two are shares of the remaining
  // way covered in this frame; the cap at 1 makes a long frame, say 0.2 s, land on the target and
  // not beyond it.
  return FrameFactors{1.0f + 0.06f * std::sin(14.0f * elapsed), dt / CLIP_FADE,
                      std::min(12.0f * dt, 1.0f), std::min(10.0f * dt, 1.0f)};
}

Facing facing_of(const sim::Champion& c) {
  // Firing, charging and rolling come first, so the body follows the aim even while running
  // another way.
  if (c.firing || c.charge > 0.0f || c.rolling) return Facing{c.yaw, true};
  if (horizontal_speed(c) > RUN_TURN_SPEED) {
    // Inverts the facing (-sin yaw, -cos yaw): moving along -z gives 0, moving along +x gives
    // minus half pi.
    return Facing{std::atan2(-c.velocity.x, -c.velocity.z), false};
  }
  return Facing{c.yaw, false};
}

float turn_body_yaw(float body_yaw, float target, float turn) {
  const float two_pi = glm::two_pi<float>();
  // fmod keeps the sign of its dividend, so the next two steps bring the difference into the half
  // turn either way. From 3.0 to -3.0 it is -6.0, then about 0.283: the body takes the short way
  // round. The result isn't wrapped, so the yaw may grow past a full turn.
  float d = std::fmod(target - body_yaw, two_pi);
  if (d < 0.0f) d += two_pi;
  if (d > glm::pi<float>()) d -= two_pi;
  return body_yaw + d * turn;
}

std::int32_t footstep_index(float step_distance) {
  // One step per pi of distance: 7.0 gives 2. NaN and values out of range are handled before the
  // cast, which would be undefined for them.
  const float n = std::trunc(step_distance / glm::pi<float>());
  if (std::isnan(n)) return 0;
  // 2^31 is the first float past the range; the one below it is 2147483520.
  if (n >= 2147483648.0f) return 2147483647;
  if (n <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<std::int32_t>(n);
}

// Half a second in the air dips by 0.14; the cap takes over from about 1.14 s.
float landing_dip(float air_time) { return std::min(0.28f * air_time, 0.32f); }

ClipChoice choose_clip(const sim::Champion& c, bool aim_facing) {
  // The first match wins, so a knocked-out champion in the air still gets the knock-out clip. The
  // last value is the reach target, which is 0 here and while climbing.
  if (c.knocked_out) return {clips::KNOCK_OUT, 1.0f, 0.0f};
  if (c.climbing) return {clips::CLIMB, 1.3f, 0.0f};
  if (!c.grounded) return {clips::AIR, 1.0f, 1.0f};
  // Splits the velocity into sideways and forward parts relative to the yaw. Both axes are level,
  // so vertical speed doesn't count.
  const glm::vec3 right{std::cos(c.yaw), 0.0f, -std::sin(c.yaw)};
  const glm::vec3 front{-std::sin(c.yaw), 0.0f, -std::cos(c.yaw)};
  const float lx = glm::dot(c.velocity, right);
  const float lf = glm::dot(c.velocity, front);
  const float m = std::sqrt(lx * lx + lf * lf);
  // Dividing by 3.2 plays the clip at normal speed there, and the clamp keeps slow or fast
  // movement within a sensible pace. The aimed and running cases below work alike with their own
  // divisors.
  if (m > MOVING_SPEED && c.rolling) return {clips::ROLLER, std::clamp(m / 3.2f, 0.6f, 1.6f), 1.0f};
  if (m > MOVING_SPEED && aim_facing) {
    std::uint8_t clip = clips::AIM_FORWARD;
    // Sideways must be strictly larger, so an exact diagonal takes the forward or backward clip.
    if (std::abs(lx) > std::abs(lf)) {
      clip = lx > 0.0f ? clips::STRAFE_RIGHT : clips::STRAFE_LEFT;
    } else if (lf < 0.0f) {
      clip = clips::AIM_BACKWARD;
    }
    return {clip, std::clamp(m / 2.8f, 0.5f, 1.6f), 1.0f};
  }
  if (m > MOVING_SPEED) return {clips::RUN, std::clamp(m / 6.0f, 0.7f, 1.5f), 1.0f};
  return {clips::IDLE, 1.0f, 1.0f};
}

glm::vec3 dive_form_scale(float b) {
  // Half dived gives (1.175, 0.5, 1.175): wider as it gets flatter. The floor keeps the height
  // from reaching zero.
  return {1.0f + 0.35f * b, std::max(1.0f - b, 0.02f), 1.0f + 0.35f * b};
}

glm::vec3 dive_blob_scale(bool swimming, float pulse, float b, float still_time) {
  // Shrinks the blob while the swimmer is slow: after 0.35 s the factor is 0.5, and it stops at
  // 0.05.
  const float f = std::max(1.0f - std::min(still_time / STILL_FADE, 1.0f), 0.05f);
  if (swimming) return {0.95f * pulse * b * f, 0.12f * b * f, 1.3f * pulse * b * f};
  return {1.05f * pulse * b * f, 0.42f * b * f, 1.2f * pulse * b * f};
}

RigCues advance_rig(ChampionRig& rig, const sim::Champion& c, bool local,
                    const FrameFactors& factors, float dt) {
  RigCues cues;
  rig.down_time = c.knocked_out ? rig.down_time + dt : 0.0f;

  // The local player's own splashes follow its swimming instead (the local cues).
  if (c.submerged != rig.was_diving) {
    // Recorded even when knocked out, so a change during that time brings no late splash.
    rig.was_diving = c.submerged;
    if (!c.knocked_out) {
      cues.dive_burst = true;
      if (!local) cues.dive_sound = c.submerged ? audio::SoundCue::Dive : audio::SoundCue::Surface;
    }
  }

  // The counter follows the distance even while silent, so no burst of steps comes later.
  const std::int32_t step = footstep_index(c.step_distance);
  if (step != rig.step_index) {
    rig.step_index = step;
    cues.step = c.grounded && !c.submerged && !c.knocked_out &&
                !catalogue::has_perk_flag(c.stats.perks.flags, catalogue::PerkFlag::SilentSteps);
  }

  if (c.grounded) {
    // The air time must be judged before it is reset below. A hop of 0.35 s or less makes no
    // landing cue.
    if (rig.air_time > LANDING_AIR_TIME && !c.knocked_out) {
      cues.landed = true;
      if (local) cues.dip = landing_dip(rig.air_time);
    }
    rig.air_time = 0.0f;
  } else {
    rig.air_time += dt;
  }

  const float dive_target = c.submerged ? 1.0f : 0.0f;
  // The clamped difference moves the blend by at most one step and stops it at the target without
  // overshooting.
  rig.dive_blend += std::clamp(dive_target - rig.dive_blend, -factors.dive_step, factors.dive_step);
  rig.body_yaw = turn_body_yaw(rig.body_yaw, facing_of(c).target, factors.turn);
  // Counts only during slow swimming; reaching STILL_SWIM_SPEED or leaving the swim sets it back
  // to 0, which brings the blob back.
  rig.still_time =
      c.swimming && horizontal_speed(c) < STILL_SWIM_SPEED ? rig.still_time + dt : 0.0f;
  return cues;
}

bool dive_blob_shown(const ChampionRig& rig, const sim::Champion& c, bool local) {
  // The perk hides the blob only while swimming and only from others; the local player still sees
  // its own.
  const bool ripples =
      !c.swimming ||
      !catalogue::has_perk_flag(c.stats.perks.flags, catalogue::PerkFlag::NoSwimRipple) || local;
  return ripples && rig.still_time < STILL_FADE && rig.dive_blend > 0.02f && !c.knocked_out;
}

namespace {

void play_choice(ChampionRig& rig, const ChampionAssets& assets, const ClipChoice& choice,
                 float reach_factor, eng::AnimationPlayer& player,
                 eng::AnimationTransitions& transitions) {
  // Eased on every call, not just on a clip change, so the reach keeps closing in on its target
  // while one clip plays.
  rig.reach += (choice.reach_target - rig.reach) * reach_factor;
  const eng::AnimationNodeIndex node = clip_node(assets, choice.clip);
  // Started on a change only; playing it each frame would keep restarting the clip.
  if (choice.clip != rig.clip) {
    rig.clip = choice.clip;
    eng::ActiveAnimation& started = transitions.play(player, node, CLIP_FADE);
    // The knock-out plays once and holds its last pose.
    started.repeat =
        choice.clip == clips::KNOCK_OUT ? eng::RepeatMode::Once : eng::RepeatMode::Forever;
  }
  // Set on each call, since the movement speed can change while the clip stays the same.
  if (eng::ActiveAnimation* playing = player.animation(node)) playing->speed = choice.speed;
}

}  // namespace

FrameFactors frame_factors(const eng::Time& time) {
  return frame_factors(time.delta_secs(), static_cast<float>(time.elapsed_secs()));
}

void place_match_champions(
    eng::Query<const sim::Champion&, eng::Transform&, eng::With<ChampionRig>> champions) {
  for (auto [entity, c, transform] : champions) {
    transform.translation = c.position;
    transform.rotation = yaw_rotation(c.yaw);
  }
}

void advance_champion_rigs(eng::Res<eng::Time> time, eng::Query<const sim::Champion&> all_champions,
                           RiggedChampions<ChampionRig&> champions,
                           eng::ResMut<audio::SfxQueue> sfx, eng::ResMut<vfx::VfxQueue> vfx,
                           eng::ResMut<vfx::CameraFx> camera_fx) {
  const float dt = time->delta_secs();
  const FrameFactors factors = frame_factors(*time);
  const sim::Champion* local = sim::local_champion(all_champions);
  for (auto [entity, c, rig] : champions) {
    // Local means the same component by address, which decides who gets the camera dip and who
    // goes without the dive sound.
    const RigCues cues = advance_rig(rig, c, &c == local, factors, dt);
    if (cues.dive_burst)
      push_burst(*vfx, c.position + glm::vec3(0, 0.1f, 0), 12, 4.5f, 0.08f, c.team);
    if (cues.dive_sound) push_cue(*sfx, *cues.dive_sound, c.position);
    if (cues.step) push_cue(*sfx, audio::SoundCue::Step, c.position);
    if (cues.landed) {
      push_cue(*sfx, audio::SoundCue::Land, c.position);
      push_burst(*vfx, c.position + glm::vec3(0, 0.08f, 0), 7, 3.0f, 0.05f, c.team);
    }
    if (cues.dip) camera_fx->dip = *cues.dip;
  }
}

void hide_downed_champions(RiggedChampions<const ChampionRig&, eng::Visibility&> champions) {
  for (auto [entity, c, rig, visibility] : champions) {
    // The body stays visible until HIDE_AFTER_DOWN has passed and shows again as soon as the
    // champion is no longer knocked out.
    visibility = c.knocked_out && rig.down_time > HIDE_AFTER_DOWN ? eng::Visibility::Hidden
                                                                  : eng::Visibility::Inherited;
  }
}

void pose_champion_models(
    eng::Res<arena::Arena> arena, eng::Query<const sim::Champion&> all_champions,
    RiggedChampions<const ChampionRig&> champions,
    eng::Query<eng::Transform&, eng::Visibility&, eng::With<ModelLoadout>> models) {
  const sim::Champion* local = sim::local_champion(all_champions);
  for (auto [entity, c, rig] : champions) {
    auto model = models.get(rig.model);
    if (!model) continue;
    auto& [model_entity, model_transform, model_visibility] = *model;
    // The champion's transform already turns by c.yaw, so that is taken off here. With body yaw
    // 1.0 and c.yaw 0.4 the model gets 0.6 plus the half turn and ends up at 1.0 plus the half
    // turn.
    model_transform.rotation = yaw_rotation(rig.body_yaw - c.yaw + glm::pi<float>());
    model_transform.scale = dive_form_scale(rig.dive_blend);
    // A fully dived model is hidden, leaving the blob to stand for the champion.
    const bool hidden = rig.dive_blend >= 1.0f || (&c == local && camera_inside_head(*arena, c));
    model_visibility = hidden ? eng::Visibility::Hidden : eng::Visibility::Inherited;
  }
}

void play_champion_clips(eng::Res<eng::Time> time, eng::Res<ChampionAssets> assets,
                         RiggedChampions<ChampionRig&> champions,
                         eng::Query<eng::AnimationPlayer&, eng::AnimationTransitions&> players) {
  const FrameFactors factors = frame_factors(*time);
  for (auto [entity, c, rig] : champions) {
    if (!rig.player) continue;
    if (auto player = players.get(*rig.player)) {
      auto& [player_entity, animation, transitions] = *player;
      // The aim flag comes from the same facing_of that steers the body yaw, so clip and body
      // agree on whether the champion is aiming.
      play_choice(rig, *assets, choose_clip(c, facing_of(c).aim), factors.reach, animation,
                  transitions);
    }
  }
}

void show_effect_orbs(RiggedChampions<const eng::Children&, eng::With<ChampionRig>> champions,
                      eng::Query<eng::Visibility&, eng::With<EffectOrb>> orbs) {
  for (auto [entity, c, children] : champions) {
    const bool shown = !c.knocked_out && (c.shield_time > 0.0f || c.armour > 0.0f);
    // The children include other things than orbs; the query lookup picks out those that carry the
    // orb tag.
    for (eng::Entity child : children.entities) {
      if (auto orb = orbs.get(child)) {
        std::get<1>(*orb) = shown ? eng::Visibility::Inherited : eng::Visibility::Hidden;
      }
    }
  }
}

void shape_dive_blobs(
    eng::Res<eng::Time> time, eng::Query<const sim::Champion&> all_champions,
    RiggedChampions<const ChampionRig&, const eng::Children&> champions,
    eng::Query<eng::Transform&, eng::Visibility&, eng::With<DiveBlob>, eng::Without<EffectOrb>>
        blobs) {
  const FrameFactors factors = frame_factors(*time);
  const sim::Champion* local = sim::local_champion(all_champions);
  for (auto [entity, c, rig, children] : champions) {
    const bool shown = dive_blob_shown(rig, c, &c == local);
    for (eng::Entity child : children.entities) {
      if (auto blob = blobs.get(child)) {
        auto& [blob_entity, blob_transform, blob_visibility] = *blob;
        blob_visibility = shown ? eng::Visibility::Inherited : eng::Visibility::Hidden;
        // Scaled even while hidden, so the blob has the right size in the frame it appears.
        blob_transform.scale =
            dive_blob_scale(c.swimming, factors.pulse, rig.dive_blend, rig.still_time);
      }
    }
  }
}

}  // namespace quillmere::models
