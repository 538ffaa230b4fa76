// The procedural pose on top of the animated one, before transforms are propagated: the spine
// bends with the aim, each weapon model sits in its owner's right hand, and the left hand reaches
// for the weapon's support grip with a two-bone solve. Also the re-fit of weapon models when a
// champion's items change.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/hierarchy.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"
#include "models/champion_assets.hpp"
#include "models/champion_rig.hpp"
#include "models/champion_visuals.hpp"
#include "sim/champion.hpp"

namespace quillmere::models {

// How each weapon model is held: the pitch it is turned by and its drawn size.
struct WeaponPose {
  float pitch_offset = 0.0f;  // radians
  float scale = 1.0f;
};
inline constexpr std::array<WeaponPose, WEAPON_MODELS.size()> WEAPON_POSES{{
    {0.0f, 0.42f},
    {-0.95f, 0.62f},
    {0.0f, 0.72f},
    {0.0f, 0.3f},
    {0.0f, 0.4f},
    {0.0f, 0.42f},
    {0.0f, 0.55f},
    {-0.5f, 0.34f},
    {-0.8f, 0.55f},
    {0.0f, 0.55f},
    {0.0f, 0.42f},
    {-0.5f, 0.5f},
    {0.0f, 0.18f},
}};

inline constexpr float SPINE_PITCH_SHARE = 0.65f;
// The aim pitch of a weapon at rest, and of one whose owner is no rigged champion.
inline constexpr float REST_AIM_PITCH = -0.12f;
inline constexpr float FIGURE_AIM_PITCH = -0.32f;
inline constexpr float REACH_THRESHOLD = 0.01f;
inline constexpr float BONE_LENGTH_MARGIN = 0.0001f;

// The point put at the right hand: the model's grip at its drawn size (x, y; z is 0).
glm::vec2 drawn_grip(std::uint8_t model);
// The point the left hand holds, in the model's own unscaled axes.
glm::vec2 support_grip(std::uint8_t model);

// The weapon's rotation relative to its owner: Ry(yaw offset) Rx(pitch offset + aim pitch) and
// the fixed quarter turn about +Y.
glm::quat weapon_rotation(float yaw_offset, float pitch_offset, float aim_pitch);

// The world rotation of a transform matrix (its columns normalised).
glm::quat world_rotation(const glm::mat4& matrix);

// The local rotation that turns a bone by D in world space, its parent's world rotation being P.
glm::quat rotate_bone_in_world(const glm::quat& local, const glm::quat& parent_world,
                               const glm::quat& d);

// The shortest rotation from direction a to direction b (a zero direction counts as +Y).
glm::quat rotation_between(glm::vec3 a, glm::vec3 b);

// Where the elbow goes so the hand reaches T (or as close as the arm allows), keeping the side
// the elbow was bent toward.
glm::vec3 solve_two_bone_elbow(glm::vec3 shoulder, glm::vec3 elbow, glm::vec3 hand,
                               glm::vec3 target);

// Local transforms with their parents, for composing a bone's pose before propagation.
using LocalPoses = eng::Query<const eng::Transform&, eng::Option<const eng::Parent&>>;

// root's global matrix times the local transforms from the root's child down to the bone; none
// when an entity on the way has no transform or the walk up never meets the root.
std::optional<glm::mat4> bone_world_transform(eng::Entity bone, eng::Entity root,
                                              const glm::mat4& root_global,
                                              const LocalPoses& poses);

// Post-update in Match, after the animation step: the chest turns with 65 % of the aim pitch.
void aim_champion_rigs(eng::Query<const sim::Champion&, const ChampionRig&> champions,
                       eng::Query<const eng::Parent&> parents,
                       eng::Query<const eng::GlobalTransform&> globals,
                       eng::Query<eng::Transform&> transforms);

// Post-update in every state, after the spine bend: each weapon model at its owner's right hand,
// and only one of a champion's two weapons shown.
void follow_weapon_bones(
    eng::Query<const WeaponFollow&, eng::Transform&, eng::Visibility&> weapons,
    eng::Query<const eng::GlobalTransform&, eng::Option<const sim::Champion&>,
               eng::Option<const ChampionRig&>>
        owners,
    eng::Query<const eng::GlobalTransform&, const eng::InheritedVisibility&> bones);

// Post-update in every state, after the spine bend: the left arm's two-bone reach.
void pose_champion_rigs(eng::Query<const ChampionRig&, const eng::GlobalTransform&> rigs,
                        eng::Query<const WeaponFollow&> weapons, LocalPoses poses,
                        eng::Query<eng::Transform&, eng::With<eng::Parent>> bones);

// Update in Match: new weapon models for a champion whose items changed.
void refit_weapon_models(eng::Commands commands, eng::Res<ChampionAssets> assets,
                         eng::Query<const sim::Champion&, ChampionRig&> champions,
                         eng::Query<const WeaponFollow&> weapons);

}  // namespace quillmere::models
