// Bone maths of the procedural pose, and the systems that apply it.
#include "models/rig_posing.hpp"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "eng/core/check.hpp"

namespace quillmere::models {
namespace {

// Bends the spine, seats weapons in the hand and draws the left hand to the support grip, all by
// rewriting local transforms. The spine and weapon steps read global transforms, which still hold
// the last propagated pose, while the arm solve composes its bones from locals and so sees this
// frame's changes. It also reads the weapon's local transform, so the weapon has to be placed
// first. The refit swaps the weapon entities recorded in the rig, through which the arm solve
// finds them.
constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};
// Bounds the walk from bone to root, so a loop in the parent links ends in no result instead of
// hanging.
constexpr std::size_t MAX_BONE_DEPTH = 256;
// -90 degrees about +Y: the models' muzzle (-X) turns to the owner's forward (-Z).
const glm::quat QUARTER_TURN{0.70710677f, 0.0f, -0.70710677f, 0.0f};

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A zero vector divides to NaN, and a NaN or infinite component also leaves a non-finite unit;
// these come back as +Y.
glm::vec3 unit_or_up(glm::vec3 v) {
  const float length = glm::length(v);
  const glm::vec3 unit = v / length;
  return length > 0.0f && finite(unit) ? unit : UP;
}

const WeaponPose& pose_of(std::uint8_t model) {
  CHECK(model < WEAPON_POSES.size(), "a weapon model within the pose table");
  return WEAPON_POSES[model];
}

// Hidden and shrunk, keeping its last placement otherwise.
void put_away(eng::Transform& transform, eng::Visibility& visibility) {
  visibility = eng::Visibility::Hidden;
  transform.scale = glm::vec3(0.0f);
}

}  // namespace

glm::vec2 drawn_grip(std::uint8_t model) {
  CHECK(model < WEAPON_MODELS.size(), "a weapon model within the model list");
  return WEAPON_MODELS[model].grip * pose_of(model).scale;
}

// Left unscaled because pose_champion_rigs multiplies it by the scale the weapon was placed with.
glm::vec2 support_grip(std::uint8_t model) {
  CHECK(model < WEAPON_MODELS.size(), "a weapon model within the model list");
  return WEAPON_MODELS[model].support;
}

// The product applies right to left: quarter turn, pitch, then yaw. Positive pitch lifts the
// muzzle. With no offsets and an aim of -0.12, the muzzle goes from -X to -Z and then dips to
// about (0, -0.12, -0.99).
glm::quat weapon_rotation(float yaw_offset, float pitch_offset, float aim_pitch) {
  return glm::angleAxis(yaw_offset, UP) *
         glm::angleAxis(pitch_offset + aim_pitch, glm::vec3(1.0f, 0.0f, 0.0f)) * QUARTER_TURN;
}

glm::quat world_rotation(const glm::mat4& matrix) {
  glm::mat3 axes(matrix);
  for (int i = 0; i < 3; ++i) {
    const float length = glm::length(axes[i]);
    // Written as a negated test so that a NaN length is caught along with a collapsed axis; either
    // gives the identity.
    if (!(length > 1e-12f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    axes[i] /= length;
  }
  return glm::normalize(glm::quat_cast(axes));
}

// The bone's world rotation is P * local, and the wanted one is D * P * local. Solving P * result
// = D * P * local gives the product below.
glm::quat rotate_bone_in_world(const glm::quat& local, const glm::quat& parent_world,
                               const glm::quat& d) {
  return glm::normalize(glm::inverse(parent_world) * d * parent_world * local);
}

glm::quat rotation_between(glm::vec3 a, glm::vec3 b) {
  a = unit_or_up(a);
  b = unit_or_up(b);
  const float c = glm::dot(a, b);
  if (c >= 1.0f - 1e-7f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  // Near half a turn both s and the cross product below approach zero, so the general formula
  // would divide by almost nothing.
  if (c <= -1.0f + 1e-6f) {
    // Opposite: half a turn about any axis across a.
    glm::vec3 axis = glm::cross(glm::vec3(1.0f, 0.0f, 0.0f), a);
    if (glm::length(axis) < 1e-4f) axis = glm::cross(UP, a);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  const glm::vec3 axis = glm::cross(a, b);
  // s is twice the cosine of the half angle. For +X to +Y, c is 0 and s is 1.414, giving w = 0.707
  // and z = 0.707, a quarter turn about +Z.
  const float s = std::sqrt((1.0f + c) * 2.0f);
  return glm::normalize(glm::quat(s * 0.5f, axis.x / s, axis.y / s, axis.z / s));
}

// Places the elbow by the law of cosines: `along` is its distance down the shoulder-target line
// and `up` its distance off it. With both bones 5 long and a target 8 away, along = 64 / 16 = 4
// and up = sqrt(25 - 16) = 3.
glm::vec3 solve_two_bone_elbow(glm::vec3 s, glm::vec3 e, glm::vec3 h, glm::vec3 t) {
  const float l1 = glm::length(e - s);
  const float l2 = glm::length(h - e);
  // The margin keeps the triangle from going flat at either end of the range and, for equal bones,
  // keeps d above zero for the division further down.
  const float lo = std::abs(l1 - l2) + BONE_LENGTH_MARGIN;
  const float hi = l1 + l2 - BONE_LENGTH_MARGIN;
  // A degenerate arm cannot reach; it keeps its elbow.
  if (!(lo <= hi)) return e;
  const float reach = glm::length(t - s);
  const float d = std::clamp(reach, lo, hi);
  glm::vec3 dir = (t - s) / reach;
  // A target on the shoulder divides by zero, so the direction falls back to +Y.
  if (!finite(dir) || !(std::abs(glm::length(dir) - 1.0f) < 1e-3f)) dir = UP;
  // What is left of the old upper arm after removing its part along the new line points to the
  // side the elbow was bent toward.
  glm::vec3 pole = (e - s) - glm::dot(e - s, dir) * dir;
  const float pole_length = glm::length(pole);
  if (pole_length > 1e-6f && finite(pole / pole_length)) {
    pole /= pole_length;
  } else {
    // A straight arm has no bend side, so a unit vector perpendicular to dir is built instead.
    // Matching the sign to dir.z keeps the divisor at least 1 in size; dir = +Z gives +Y.
    const float sign = dir.z < 0.0f ? -1.0f : 1.0f;
    const float k = -1.0f / (sign + dir.z);
    pole = {dir.x * dir.y * k, sign + dir.y * dir.y * k, -dir.y};
  }
  const float along = (d * d + l1 * l1 - l2 * l2) / (2.0f * d);
  // Rounding can push the difference slightly below zero, which would make the root NaN.
  const float up = std::sqrt(std::max(l1 * l1 - along * along, 0.0f));
  return s + along * dir + up * pole;
}

// Walks upward, multiplying each parent's matrix on the left, so rotations written earlier in the
// frame are included. A bone equal to the root yields root_global itself.
std::optional<glm::mat4> bone_world_transform(eng::Entity bone, eng::Entity root,
                                              const glm::mat4& root_global,
                                              const LocalPoses& poses) {
  glm::mat4 below(1.0f);
  eng::Entity at = bone;
  for (std::size_t depth = 0; at != root; ++depth) {
    if (depth == MAX_BONE_DEPTH) return std::nullopt;
    auto pose = poses.get(at);
    if (!pose) return std::nullopt;
    const auto& [entity, transform, parent] = *pose;
    if (parent == nullptr) return std::nullopt;
    below = transform.matrix() * below;
    at = parent->entity;
  }
  return root_global * below;
}

void aim_champion_rigs(eng::Query<const sim::Champion&, const ChampionRig&> champions,
                       eng::Query<const eng::Parent&> parents,
                       eng::Query<const eng::GlobalTransform&> globals,
                       eng::Query<eng::Transform&> transforms) {
  for (auto [entity, c, rig] : champions) {
    if (c.knocked_out || c.submerged || c.climbing || !rig.spine) continue;
    const auto parent = parents.get(*rig.spine);
    if (!parent) continue;
    const auto parent_global = globals.get(std::get<1>(*parent).entity);
    auto spine = transforms.get(*rig.spine);
    if (!parent_global || !spine) continue;
    const float a = SPINE_PITCH_SHARE * c.pitch;
    const glm::vec3 right{std::cos(c.yaw), 0.0f, -std::sin(c.yaw)};
    const glm::quat p = world_rotation(std::get<1>(*parent_global).matrix);
    // The local rotation is applied in the parent's space, so the champion's right-hand axis is
    // carried there first.
    glm::vec3 axis = glm::inverse(p) * right;
    const float length = glm::length(axis);
    axis = length > 1e-6f && finite(axis / length) ? axis / length : glm::vec3(1.0f, 0.0f, 0.0f);
    eng::Transform& local = std::get<1>(*spine);
    // This multiplies onto the current rotation, so the animation step must rewrite the spine each
    // frame or the bend would add up. A pitch of 0.4 adds 0.26 rad.
    local.rotation = glm::angleAxis(a, axis) * local.rotation;
  }
}

void follow_weapon_bones(
    eng::Query<const WeaponFollow&, eng::Transform&, eng::Visibility&> weapons,
    eng::Query<const eng::GlobalTransform&, eng::Option<const sim::Champion&>,
               eng::Option<const ChampionRig&>>
        owners,
    eng::Query<const eng::GlobalTransform&, const eng::InheritedVisibility&> bones) {
  for (auto [entity, follow, transform, visibility] : weapons) {
    const auto owner = owners.get(follow.owner);
    const auto bone = bones.get(follow.bone);
    if (!owner || !bone) continue;
    const auto& [owner_entity, owner_global, champion, rig] = *owner;
    const auto& [bone_entity, bone_global, bone_shown] = *bone;
    const WeaponPose& row = pose_of(follow.model);
    float yaw_offset = 0.0f;
    float aim = FIGURE_AIM_PITCH;
    if (champion != nullptr) {
      // The off-hand pistol is out while the pistol timer runs; the primary the rest of the time.
      if ((champion->secondary_timer > 0.0f) != (follow.offhand == 1)) {
        put_away(transform, visibility);
        continue;
      }
      if (rig != nullptr) {
        // The weapon is turned by how far the body's yaw differs from the champion's: 1.2 against
        // 1.0 gives 0.2 rad.
        yaw_offset = rig->body_yaw - champion->yaw;
        aim = champion->firing || champion->charge > 0.0f ? champion->pitch : REST_AIM_PITCH;
      }
    } else if (follow.offhand == 1) {
      put_away(transform, visibility);
      continue;
    }
    const glm::quat w = weapon_rotation(yaw_offset, row.pitch_offset, aim);
    // The weapon is a child of the owner, not of the bone, so the hand's world position is brought
    // into the owner's space.
    const glm::vec3 hand =
        glm::vec3(glm::inverse(owner_global.matrix) * glm::vec4(bone_global.translation(), 1.0f));
    transform.rotation = w;
    // Solves translation + w * scaled grip = hand, which puts the grip point on the hand whatever
    // the rotation.
    transform.translation = hand - w * glm::vec3(drawn_grip(follow.model), 0.0f);
    transform.scale = glm::vec3(row.scale);
    // Visibility does not pass down from the bone to a weapon parented elsewhere, so it is copied
    // here.
    visibility = bone_shown.visible ? eng::Visibility::Inherited : eng::Visibility::Hidden;
  }
}

namespace {

glm::vec3 position_of(const glm::mat4& m) { return glm::vec3(m[3]); }

// The world rotation of bone's parent as posed this frame.
std::optional<glm::quat> parent_rotation(eng::Entity bone, eng::Entity root, const glm::mat4& g0,
                                         const LocalPoses& poses) {
  const auto pose = poses.get(bone);
  if (!pose || std::get<2>(*pose) == nullptr) return std::nullopt;
  const auto parent = bone_world_transform(std::get<2>(*pose)->entity, root, g0, poses);
  if (!parent) return std::nullopt;
  return world_rotation(*parent);
}

}  // namespace

void pose_champion_rigs(eng::Query<const ChampionRig&, const eng::GlobalTransform&> rigs,
                        eng::Query<const WeaponFollow&> weapons, LocalPoses poses,
                        eng::Query<eng::Transform&, eng::With<eng::Parent>> bones) {
  for (auto [entity, rig, global] : rigs) {
    if (!rig.upper_arm || !rig.forearm || !rig.hand || !rig.weapon) continue;
    if (rig.reach < REACH_THRESHOLD) continue;
    const auto follow = weapons.get(*rig.weapon);
    const auto weapon = poses.get(*rig.weapon);
    if (!follow || !weapon) continue;
    const glm::mat4& g0 = global.matrix;
    // Relative to the rig entity, since the weapon is its direct child; multiplying by g0 below is
    // correct only for that parenting.
    const eng::Transform& placed = std::get<1>(*weapon);
    const glm::vec2 g = support_grip(std::get<1>(*follow).model);
    const glm::vec3 on_weapon{g.x * placed.scale.x, g.y * placed.scale.y, 0.0f};
    const glm::vec3 grip =
        glm::vec3(g0 * glm::vec4(placed.translation + placed.rotation * on_weapon, 1.0f));

    const auto s = bone_world_transform(*rig.upper_arm, entity, g0, poses);
    const auto e = bone_world_transform(*rig.forearm, entity, g0, poses);
    const auto h = bone_world_transform(*rig.hand, entity, g0, poses);
    const auto p = parent_rotation(*rig.upper_arm, entity, g0, poses);
    if (!s || !e || !h || !p) continue;
    const glm::vec3 shoulder = position_of(*s), elbow = position_of(*e), hand = position_of(*h);
    // A bone this short has no usable direction to rotate from.
    if (glm::length(elbow - shoulder) <= BONE_LENGTH_MARGIN ||
        glm::length(hand - elbow) <= BONE_LENGTH_MARGIN)
      continue;
    // Reach blends from the animated hand to the grip: at 0.5 the target is halfway between them.
    const glm::vec3 target = hand + (grip - hand) * rig.reach;
    const glm::vec3 new_elbow = solve_two_bone_elbow(shoulder, elbow, hand, target);

    auto upper = bones.get(*rig.upper_arm);
    auto fore = bones.get(*rig.forearm);
    // Both bones are looked up before either is written, so a missing forearm leaves the upper arm
    // as animated.
    if (!upper || !fore) continue;
    eng::Transform& upper_local = std::get<1>(*upper);
    upper_local.rotation = rotate_bone_in_world(
        upper_local.rotation, *p, rotation_between(elbow - shoulder, new_elbow - shoulder));

    // Turning the upper arm has moved the elbow and hand, so both are composed again before the
    // forearm is aimed.
    const auto e2 = bone_world_transform(*rig.forearm, entity, g0, poses);
    const auto h2 = bone_world_transform(*rig.hand, entity, g0, poses);
    const auto upper_world = bone_world_transform(*rig.upper_arm, entity, g0, poses);
    if (!e2 || !h2 || !upper_world) continue;
    const glm::vec3 elbow2 = position_of(*e2);
    eng::Transform& fore_local = std::get<1>(*fore);
    // The upper arm's world rotation stands in as the parent rotation, so the forearm must be its
    // direct child. A target beyond reach leaves the hand short of it but on the line toward it.
    fore_local.rotation =
        rotate_bone_in_world(fore_local.rotation, world_rotation(*upper_world),
                             rotation_between(position_of(*h2) - elbow2, target - elbow2));
  }
}

void refit_weapon_models(eng::Commands commands, eng::Res<ChampionAssets> assets,
                         eng::Query<const sim::Champion&, ChampionRig&> champions,
                         eng::Query<const WeaponFollow&> weapons) {
  for (auto [entity, c, rig] : champions) {
    const std::array<std::uint8_t, 3> items{c.primary, c.secondary, c.special};
    // A change in any of the three rows counts, the special included. A rig without a weapon is
    // passed over and keeps its old loadout, so it is tried again on the next run.
    if (rig.loadout == items || !rig.weapon) continue;
    const auto old = weapons.get(*rig.weapon);
    if (!old) continue;
    // The hand bone is known here only through the old weapon, so it is taken before that weapon
    // is despawned.
    const eng::Entity bone = std::get<1>(*old).bone;
    commands.despawn(*rig.weapon);
    if (rig.offhand_weapon) commands.despawn(*rig.offhand_weapon);
    const WeaponModels fresh =
        spawn_weapon_model(commands, assets->weapon_scenes, bone, entity, c.team,
                           pack_loadout(c.primary, c.secondary, c.special));
    rig.weapon = fresh.primary;
    rig.offhand_weapon = fresh.offhand;
    // Recording the new rows stops the next run from spawning the weapons again.
    rig.loadout = items;
  }
}

}  // namespace quillmere::models
