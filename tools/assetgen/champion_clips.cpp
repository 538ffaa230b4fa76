// The champion's motions as pose functions of the clip phase (0..1), and the clip tables.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "rig.hpp"
#include "shared/champion_files.hpp"

namespace quillmere::assetgen {
namespace {

// Computes the champion's poses as pure functions of a phase from 0 to 1, and lists them in two
// tables with name, length in seconds, loop flag and function. A pose starts at its defaults and
// is layered: gait and bob set legs and hips, shooting_stance the upper body, and hold_weapon or
// arms_down the arms. Helpers assign rather than add, so later tweaks must follow them, and hands
// that follow the hips must be placed after bob. Angles are in radians and TAU is one full turn.
constexpr float TAU = 2.0F * std::numbers::pi_v<float>;

// Where the hands hold a long gun: the right hand at the grip, the left along the
// barrel toward the fore-grip (model space, front +Z, right -X).
constexpr glm::vec3 RIGHT_GRIP{-0.24F, 1.24F, 0.22F};
constexpr glm::vec3 LEFT_GRIP{-0.2F, 1.26F, 0.42F};

// Offset is a fraction of a cycle: 0.25 gives a cosine and 0.5 the opposite swing. A full period
// fits into one phase, so a looping clip ends where it began.
float wave(float phase, float offset = 0.0F) { return std::sin(TAU * (phase + offset)); }

// Eases from 0 to 1 between the edges, flat at both ends and clamped outside them. Halfway it
// gives 0.5: 0.25 times (3 - 1). The edges must differ, or it divides by zero.
float smooth(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0F, 1.0F);
  return t * t * (3.0F - 2.0F * t);
}

// Legs of a walk or run; `forward` swings in the direction of travel (+1 forward,
// -1 backward), `lateral` steps sideways (+1 toward +X, the left). A step covers
// about 2 x 0.9 m x sin(swing), so each clip's length sets its ground speed:
// run 6 m/s, aiming and strafing 2.8 m/s, roller 3.2 m/s.
void gait(Pose& p, float phase, float swing, float knee, float forward, float lateral) {
  const Bone thighs[2] = {Bone::LeftUpLeg, Bone::RightUpLeg};
  const Bone shins[2] = {Bone::LeftLeg, Bone::RightLeg};
  const Bone feet[2] = {Bone::LeftFoot, Bone::RightFoot};
  for (int side = 0; side < 2; ++side) {
    // The right leg runs half a cycle behind the left.
    const float offset = side == 0 ? 0.0F : 0.5F;
    const float s = wave(phase, offset);
    const float c = std::cos(TAU * (phase + offset));
    // The cosine is positive while the sine rises, which is when the thigh swings in the direction
    // of travel. The foot is thus lifted on its way forward and down on its way back.
    const float lift = std::max(0.0F, c);
    // A negative pitch moves the thigh forward, hence the minus sign.
    const float pitch = -swing * s * forward;
    const float roll = lateral * swing * 0.5F * s;
    p[thighs[side]] = euler(pitch - 0.25F * knee * lift, 0.0F, roll);
    // The knee never straightens fully: it keeps 12% of its bend on the ground. In the run, with
    // 1.4, that is about 0.17, rising to 1.4 at full lift.
    p[shins[side]] = euler(knee * (0.12F + 0.88F * lift), 0.0F, 0.0F);
    // The negated roll cancels the thigh's sideways tilt, so the sole stays level in a strafe.
    p[feet[side]] = euler(-0.4F * pitch * forward - 0.3F * knee * lift, 0.0F, -roll);
  }
}

void bob(Pose& p, float phase, float depth) {
  // The doubled frequency gives one dip per step, lowest at phases 0.25 and 0.75 when the legs are
  // furthest apart. In the run the hips move between -0.02 and -0.08. This overwrites the height,
  // so any extra offset must be applied afterwards.
  p.hips_offset.y = -depth * (0.5F - 0.5F * std::cos(2.0F * TAU * phase)) - 0.02F;
}

// Chest turned so the left shoulder comes forward over the weapon, head to the front.
void shooting_stance(Pose& p, float turn) {
  // Neck and head together turn back by 0.55 + 0.45 of the chest's angle, so the face stays to the
  // front for any turn.
  p[Bone::Spine02] = euler(0.0F, -turn, 0.0F);
  p[Bone::Neck] = euler(0.0F, 0.55F * turn, 0.0F);
  p[Bone::Head] = euler(0.0F, 0.45F * turn, 0.0F);
}

// Index 0 is the left hand and 1 the right. Both move by the same shift, which keeps their spacing
// on the weapon. The targets are in model space, so callers pass the hip height in when the weapon
// should bob with the body.
void hold_weapon(Pose& p, glm::vec3 shift) {
  p.hand_target[0] = LEFT_GRIP + shift;
  p.hand_target[1] = RIGHT_GRIP + shift;
}

// From arms stretched out sideways, a roll of 1.3, about 74 degrees, lowers them beside the body.
// The signs mirror left and right, and swing moves the arms in opposite directions.
void arms_down(Pose& p, float swing) {
  p[Bone::LeftArm] = euler(swing, 0.0F, -1.3F);
  p[Bone::RightArm] = euler(-swing, 0.0F, 1.3F);
  p[Bone::LeftForeArm] = euler(0.0F, -0.25F, 0.0F);
  p[Bone::RightForeArm] = euler(0.0F, 0.25F, 0.0F);
}

Pose rest(float phase) {
  Pose p;
  arms_down(p, 0.0F);
  p[Bone::Spine01] = euler(0.02F * wave(phase), 0.0F, 0.0F);
  return p;
}

Pose run(float phase) {
  Pose p;
  gait(p, phase, 0.9F, 1.4F, 1.0F, 0.0F);
  bob(p, phase, 0.06F);
  // The hips and spine yaw against each other, so the chest stays nearly steady while the pelvis
  // turns with the stride.
  p[Bone::Hips] = euler(0.0F, 0.12F * wave(phase), 0.0F);
  p[Bone::Spine] = euler(0.22F, -0.1F * wave(phase), 0.0F);
  shooting_stance(p, 0.5F);
  // Multiplied onto the stance's neck turn, not assigned, so the face stays forward while it tilts
  // up against the lean.
  p[Bone::Neck] = p[Bone::Neck] * euler(-0.15F, 0.0F, 0.0F);
  hold_weapon(p, {0.0F, p.hips_offset.y - 0.04F, 0.06F});
  return p;
}

Pose aim_move(float phase, float forward) {
  Pose p;
  // Walking backward is the forward gait played in reverse: phase 0.25 becomes 0.75. The bob needs
  // no such change, as its curve is the same in both directions.
  gait(p, forward > 0.0F ? phase : 1.0F - phase, 0.5F, 0.85F, 1.0F, 0.0F);
  bob(p, phase, 0.03F);
  p[Bone::Spine] = euler(0.06F, 0.0F, 0.0F);
  shooting_stance(p, 0.6F);
  hold_weapon(p, {0.0F, p.hips_offset.y, 0.0F});
  return p;
}

Pose aim_forward(float phase) { return aim_move(phase, 1.0F); }
Pose aim_backward(float phase) { return aim_move(phase, -1.0F); }

Pose walk(float phase) {
  Pose p;
  gait(p, phase, 0.4F, 0.6F, 1.0F, 0.0F);
  bob(p, phase, 0.02F);
  // The left arm's pitch has the opposite sign to the left thigh's, so each arm swings against the
  // leg on its own side.
  arms_down(p, 0.35F * wave(phase));
  return p;
}

Pose crouch(float phase) {
  Pose p;
  p.hips_offset = {0.0F, -0.32F - 0.01F * wave(phase), -0.05F};
  // Thigh, shin and foot pitches of -1.1, 1.6 and -0.5 add up to 0, which keeps the soles flat.
  // Change them together.
  for (const Bone thigh : {Bone::LeftUpLeg, Bone::RightUpLeg}) {
    p[thigh] = euler(-1.1F, 0.0F, 0.0F);
  }
  for (const Bone shin : {Bone::LeftLeg, Bone::RightLeg}) {
    p[shin] = euler(1.6F, 0.0F, 0.0F);
  }
  for (const Bone foot : {Bone::LeftFoot, Bone::RightFoot}) {
    p[foot] = euler(-0.5F, 0.0F, 0.0F);
  }
  p[Bone::Spine] = euler(0.35F, 0.0F, 0.0F);
  shooting_stance(p, 0.6F);
  hold_weapon(p, {0.0F, -0.3F, 0.08F});
  return p;
}

// Falls onto its back and lies still from 0.9 s (of 1.2 s) on.
Pose knock_out(float phase) {
  // Converts phase to seconds, so the 1.2 must match KnockOut's length in the table below.
  const float t = phase * 1.2F;
  const float stagger = smooth(0.0F, 0.3F, t);
  const float fall = smooth(0.15F, 0.9F, t);
  // Flail is 0 at the start and end of the fall and peaks halfway, so the limbs fling out and then
  // settle.
  const float flail = std::sin(std::numbers::pi_v<float> * fall);
  Pose p;
  p.hips_offset = {0.05F * fall, -0.82F * fall, -0.3F * fall - 0.05F * stagger};
  p[Bone::Hips] = euler(-1.5F * fall, 0.25F * fall, 0.08F * fall);
  p[Bone::Spine] = euler(-0.25F * stagger * (1.0F - fall), 0.0F, 0.0F);
  p[Bone::Spine01] = euler(-0.1F * fall, 0.0F, 0.0F);
  p[Bone::Head] = euler(-0.3F * stagger + 0.1F * fall, 0.5F * fall, 0.0F);
  p[Bone::LeftUpLeg] = euler(-0.7F * flail - 0.15F * fall, 0.0F, 0.2F * fall);
  p[Bone::RightUpLeg] = euler(-0.4F * flail - 0.35F * fall, 0.0F, -0.12F * fall);
  p[Bone::LeftLeg] = euler(0.6F * flail + 0.2F * fall, 0.0F, 0.0F);
  p[Bone::RightLeg] = euler(0.3F * flail + 0.6F * fall, 0.0F, 0.0F);
  // The left arm's roll goes from -1.2 through +0.2 halfway down to -0.2 at rest; the right arm
  // mirrors the start with its own end value.
  p[Bone::LeftArm] = euler(0.0F, 0.3F * fall, -1.2F * (1.0F - fall) + 0.9F * flail - 0.2F * fall);
  p[Bone::RightArm] = euler(0.0F, -0.5F * fall, 1.2F * (1.0F - fall) - 0.9F * flail + 0.1F * fall);
  p[Bone::LeftForeArm] = euler(0.0F, -0.6F * fall - 0.4F * stagger, 0.0F);
  p[Bone::RightForeArm] = euler(0.0F, 0.3F * fall + 0.4F * stagger, 0.0F);
  return p;
}

// Faces the wall (+Z) and pulls itself up hand over hand.
Pose climb(float phase) {
  Pose p;
  const float s = wave(phase);
  p.hips_offset = {0.0F, 0.02F * wave(phase, 0.25F), 0.06F};
  p[Bone::Spine] = euler(0.12F, 0.0F, 0.0F);
  p[Bone::Head] = euler(-0.35F, 0.0F, 0.0F);
  p[Bone::LeftUpLeg] = euler(-0.75F - 0.45F * s, 0.0F, 0.08F);
  p[Bone::RightUpLeg] = euler(-0.75F + 0.45F * s, 0.0F, -0.08F);
  p[Bone::LeftLeg] = euler(1.1F + 0.4F * s, 0.0F, 0.0F);
  p[Bone::RightLeg] = euler(1.1F - 0.4F * s, 0.0F, 0.0F);
  // Hands move against each other, and each against the leg on its side. At s = 1 the left thigh
  // is raised most while the left hand is lowest at 1.63 and the right highest at 2.07.
  p.hand_target[0] = glm::vec3(0.22F, 1.85F - 0.22F * s, 0.34F);
  p.hand_target[1] = glm::vec3(-0.22F, 1.85F + 0.22F * s, 0.34F);
  // The poles send the elbows outward and down, mirrored between the arms.
  p.elbow_pole = {glm::vec3(1.0F, -0.6F, -0.2F), glm::vec3(-1.0F, -0.6F, -0.2F)};
  return p;
}

Pose wave_hand(float phase) {
  Pose p = rest(phase);
  // Replaces the lowered right arm that rest has just set, so it must come after that call. The
  // negative roll raises the arm, and only the forearm waves.
  p[Bone::RightArm] = euler(0.0F, 0.0F, -1.1F);
  p[Bone::RightForeArm] = euler(0.0F, 0.0F, -0.9F + 0.35F * wave(phase));
  return p;
}

Pose taunt(float phase) {
  Pose p;
  // The absolute value gives two dips per cycle while the twist below completes one.
  p.hips_offset.y = -0.04F * std::abs(wave(phase));
  p[Bone::Hips] = euler(0.0F, 0.25F * wave(phase), 0.0F);
  p[Bone::Spine01] = euler(0.0F, -0.2F * wave(phase), 0.05F * wave(phase, 0.25F));
  arms_down(p, 0.2F * wave(phase));
  p[Bone::Head] = euler(0.1F * wave(phase, 0.25F), 0.0F, 0.0F);
  return p;
}

Pose idle(float phase) {
  Pose p;
  const float breath = wave(phase);
  p.hips_offset = {0.012F * wave(phase, 0.25F), -0.02F - 0.006F * breath, 0.0F};
  // Each foot rolls back by what its thigh rolls out, so the stance is wider but the soles stay
  // flat.
  p[Bone::LeftUpLeg] = euler(0.0F, 0.0F, 0.07F);
  p[Bone::RightUpLeg] = euler(0.0F, 0.0F, -0.07F);
  p[Bone::LeftFoot] = euler(0.0F, 0.0F, -0.07F);
  p[Bone::RightFoot] = euler(0.0F, 0.0F, 0.07F);
  p[Bone::Spine01] = euler(0.025F * breath, 0.0F, 0.0F);
  shooting_stance(p, 0.55F);
  hold_weapon(p, {0.0F, -0.06F + 0.008F * breath, -0.02F});
  return p;
}

Pose strafe(float phase, float lateral) {
  Pose p;
  // With forward at 0 the legs don't pitch, and only the sideways roll remains: at most 0.8 times
  // 0.5, or 0.4.
  gait(p, phase, 0.8F, 0.7F, 0.0F, lateral);
  bob(p, phase, 0.025F);
  p[Bone::Hips] = euler(0.0F, 0.0F, 0.04F * lateral * wave(phase));
  shooting_stance(p, 0.6F);
  hold_weapon(p, {0.0F, p.hips_offset.y, 0.0F});
  return p;
}

// Right is -X in this model, hence the negative direction.
Pose strafe_right(float phase) { return strafe(phase, -1.0F); }
Pose strafe_left(float phase) { return strafe(phase, 1.0F); }

Pose air(float phase) {
  Pose p;
  const float s = wave(phase);
  p.hips_offset.y = 0.03F * s;
  p[Bone::LeftUpLeg] = euler(-0.95F + 0.1F * s, 0.0F, 0.08F);
  p[Bone::RightUpLeg] = euler(-0.35F - 0.1F * s, 0.0F, -0.08F);
  p[Bone::LeftLeg] = euler(1.3F, 0.0F, 0.0F);
  p[Bone::RightLeg] = euler(0.7F + 0.1F * s, 0.0F, 0.0F);
  p[Bone::LeftFoot] = euler(0.3F, 0.0F, 0.0F);
  p[Bone::RightFoot] = euler(0.4F, 0.0F, 0.0F);
  p[Bone::Spine] = euler(0.1F, 0.0F, 0.0F);
  shooting_stance(p, 0.5F);
  // The hands rise and fall by the same 0.03 as the hips, so the weapon stays still relative to
  // the body.
  hold_weapon(p, {0.0F, 0.03F * s + 0.02F, 0.0F});
  return p;
}

// Leans into a roller whose handle runs down and forward from the hands.
Pose roller(float phase) {
  Pose p;
  gait(p, phase, 0.5F, 1.0F, 1.0F, 0.0F);
  bob(p, phase, 0.035F);
  // Subtracted after bob, which would overwrite it, and before the hand targets, which read it.
  p.hips_offset.y -= 0.05F;
  p[Bone::Spine] = euler(0.38F, 0.0F, 0.0F);
  p[Bone::Spine01] = euler(0.18F, 0.0F, 0.0F);
  shooting_stance(p, 0.7F);
  p[Bone::Neck] = p[Bone::Neck] * euler(-0.35F, 0.0F, 0.0F);
  // Neck and head tilt up by 0.55 in all, nearly cancelling the 0.56 lean of the two spine bones,
  // so the eyes stay ahead.
  p[Bone::Head] = p[Bone::Head] * euler(-0.2F, 0.0F, 0.0F);
  // The handle dips steeply: the left hand holds it well below and ahead of the right.
  p.hand_target[1] = glm::vec3(-0.14F, 1.16F + p.hips_offset.y, 0.26F);
  p.hand_target[0] = glm::vec3(-0.12F, 0.88F + p.hips_offset.y, 0.52F);
  return p;
}

Pose hero(float phase) {
  Pose p = idle(phase);
  // Widens the stance inherited from idle by replacing its legs. Each foot negates its thigh's
  // pitch and roll, so change both together.
  p[Bone::LeftUpLeg] = euler(-0.08F, 0.0F, 0.14F);
  p[Bone::RightUpLeg] = euler(0.08F, 0.0F, -0.14F);
  p[Bone::LeftFoot] = euler(0.08F, 0.0F, -0.14F);
  p[Bone::RightFoot] = euler(-0.08F, 0.0F, 0.14F);
  p.hips_offset.y -= 0.02F;
  p[Bone::Head] = p[Bone::Head] * euler(0.0F, 0.18F * wave(phase), 0.0F);
  return p;
}

// Bounces with the weapon raised in the right hand and the left fist pumping.
Pose victory(float phase) {
  Pose p;
  const float hop = std::abs(wave(phase));
  p.hips_offset.y = 0.07F * hop - 0.03F;
  // With no swing and a fixed phase, gait only bends the knees: most on landing, where hop is 0,
  // and not at all at the top. At phase 0 the left leg counts as lifted, so it bends 0.25 and the
  // right just 0.03.
  gait(p, 0.0F, 0.0F, 0.25F * (1.0F - hop), 0.0F, 0.0F);
  p[Bone::Spine] = euler(-0.1F, 0.0F, 0.0F);
  p[Bone::Head] = euler(-0.25F, 0.0F, 0.0F);
  // Only the right hand gets a target; the left arm is posed by the angles below.
  p.hand_target[1] = glm::vec3(-0.32F, 1.98F + 0.07F * hop, 0.12F);
  p.elbow_pole[1] = glm::vec3(-1.0F, 0.0F, -0.3F);
  p[Bone::LeftArm] = euler(0.0F, 0.2F, 1.0F + 0.35F * wave(phase));
  p[Bone::LeftForeArm] = euler(0.0F, 0.0F, 0.9F - 0.4F * wave(phase));
  return p;
}

Pose defeat(float phase) {
  Pose p;
  p.hips_offset.y = -0.04F;
  p[Bone::Spine] = euler(0.25F, 0.0F, 0.0F);
  p[Bone::Spine01] = euler(0.15F + 0.02F * wave(phase), 0.0F, 0.0F);
  p[Bone::Head] = euler(0.5F, 0.1F * wave(phase), 0.0F);
  arms_down(p, 0.05F * wave(phase));
  // Added on top of arms_down, so it has to follow it. The extra roll draws the arms closer to the
  // body.
  p[Bone::LeftArm] = p[Bone::LeftArm] * euler(0.0F, 0.0F, -0.15F);
  p[Bone::RightArm] = p[Bone::RightArm] * euler(0.0F, 0.0F, 0.15F);
  return p;
}

// KnockOut alone doesn't loop, since its last pose lies on the ground. A looping entry needs a
// function that gives the same pose at phases 0 and 1.
constexpr ClipDef CHAMPION_CLIPS[] = {
    {"Rest", 1.0F, true, rest},
    {"Run", 0.5F, true, run},
    {"AimForward", 0.6F, true, aim_forward},
    {"AimBackward", 0.6F, true, aim_backward},
    {"Walk", 1.0F, true, walk},
    {"Crouch", 1.6F, true, crouch},
    {"KnockOut", 1.2F, false, knock_out},
    {"Climb", 0.8F, true, climb},
    {"Wave", 1.2F, true, wave_hand},
    {"Taunt", 1.6F, true, taunt},
};

// Adding or removing a clip breaks the build until the shared count is changed to match.
static_assert(std::size(CHAMPION_CLIPS) == models::CHAMPION_FILE_CLIPS);

// In the order of the game's motion file list, whose names they carry.
constexpr ClipDef MOTION_FILE_CLIPS[] = {
    {models::MOTION_CLIPS[0], 2.4F, true, idle},
    {models::MOTION_CLIPS[1], 0.5F, true, strafe_right},
    {models::MOTION_CLIPS[2], 0.5F, true, strafe_left},
    {models::MOTION_CLIPS[3], 0.6F, true, air},
    {models::MOTION_CLIPS[4], 0.55F, true, roller},
    {models::MOTION_CLIPS[5], 3.2F, true, hero},
    {models::MOTION_CLIPS[6], 1.0F, true, victory},
    {models::MOTION_CLIPS[7], 2.0F, true, defeat},
};
// This guards the count only. Swapping two functions above would still compile and put a motion
// under the wrong name.
static_assert(std::size(MOTION_FILE_CLIPS) == models::MOTION_CLIPS.size());

}  // namespace

// Both spans view tables with static lifetime, so callers may keep them.
std::span<const ClipDef> champion_clips() { return CHAMPION_CLIPS; }
std::span<const ClipDef> motion_clips() { return MOTION_FILE_CLIPS; }

}  // namespace quillmere::assetgen
