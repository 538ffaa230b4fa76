// The champion: a low-poly athlete in jersey, shorts and helmet, each body part
// rigidly bound to one bone, plus the skeleton-only motion files.
#include "champion.hpp"

#include "eng/core/check.hpp"
#include "rig.hpp"

namespace quillmere::assetgen {
namespace {

// Models the champion from simple solids and packs it with its skeleton and clips into a GLB;
// motion files get the same skeleton with one clip and no mesh. Every solid passes through part,
// which ties its texture area to an atlas region and all its vertices to one bone. Since nothing
// blends between bones, neighbouring solids overlap to hide the joints. Node numbering is shared
// by all files: the root is node 0 and bone b is node b + 1, and joints, parents and the skin
// depend on that. SEGMENTS sets how many sides most round parts have.
constexpr int SEGMENTS = 12;

Paint part(AtlasRegion region, Bone bone) {
  for (const AtlasRect& rect : ATLAS) {
    if (rect.region == region) {
      Paint p;
      // The inset trims each side in proportion to the region. For Jersey, with origin 0 and size
      // 0.5, the origin becomes 0.06 and the size 0.38, so coordinates run from 0.06 to 0.44.
      p.uv_origin = rect.origin + rect.size * ATLAS_INSET;
      p.uv_size = rect.size * (1.0F - 2.0F * ATLAS_INSET);
      // The joint is the bone's index in the skin's joint list, not its node number, which is one
      // higher.
      p.joint = static_cast<std::uint16_t>(bone);
      return p;
    }
  }
  // Reached only if a region is added to the enum without a rectangle in ATLAS.
  CHECK(false, "every atlas region has a rectangle");
  return {};
}

// Gives the bone's position in model space, not relative to its parent, so parts can be placed
// directly from it.
glm::vec3 rest(Bone b) { return BONES[static_cast<std::size_t>(b)].rest; }

// A torso slice: an elliptic frustum about the spine.
void torso(Mesh& m, Bone bone, AtlasRegion region, std::initializer_list<ProfilePoint> profile,
           float depth) {
  const std::vector<ProfilePoint> points(profile);
  // Scaling only Z flattens the round lathe into an ellipse: the hips, 0.175 wide at most from the
  // centre, become 0.126 deep. Heights in the profile are already in model space, so there is no
  // translation.
  add_lathe(m, scale({1.0F, 1.0F, depth}), points, SEGMENTS, part(region, bone));
}

void head(Mesh& m) {
  const glm::vec3 h = rest(Bone::Head);
  add_sphere(m, translate(h + glm::vec3(0.0F, 0.085F, 0.012F)) * scale({0.1F, 0.115F, 0.11F}), 8,
             SEGMENTS, part(AtlasRegion::Skin, Bone::Head));
  // Points are radius and height above the head bone. Starting and ending at radius 0 closes the
  // shell at the bottom and top.
  const ProfilePoint shell[] = {{0.0F, 0.055F},   {0.118F, 0.055F}, {0.121F, 0.1F},
                                {0.108F, 0.165F}, {0.07F, 0.205F},  {0.0F, 0.218F}};
  add_lathe(m, translate(h + glm::vec3(0.0F, 0.0F, -0.004F)) * scale({1.0F, 1.0F, 1.06F}), shell,
            SEGMENTS, part(AtlasRegion::Helmet, Bone::Head));
  add_box(m,
          translate(h + glm::vec3(0.0F, 0.093F, 0.098F)) * rotate_x(-0.12F) *
              scale({0.17F, 0.05F, 0.035F}),
          part(AtlasRegion::Visor, Bone::Head));
  add_box(m, h + glm::vec3(0.0F, 0.06F, 0.122F), {0.2F, 0.012F, 0.05F},
          part(AtlasRegion::Trim, Bone::Head));
  // The rod starts below the neck joint and ends inside the head, so both ends stay hidden when
  // the head turns.
  add_rod(m, rest(Bone::Neck) - glm::vec3(0, 0.04F, 0), h + glm::vec3(0, 0.05F, 0), 0.055F, 8,
          part(AtlasRegion::Skin, Bone::Neck));
}

// Side is +1 for the left arm and -1 for the right. Multiplying X offsets by it mirrors the shape,
// so both arms share this code.
void arm(Mesh& m, float side) {
  const bool left = side > 0.0F;
  const Bone upper = left ? Bone::LeftArm : Bone::RightArm;
  const Bone fore = left ? Bone::LeftForeArm : Bone::RightForeArm;
  const Bone hand = left ? Bone::LeftHand : Bone::RightHand;
  const glm::vec3 s = rest(upper);
  const glm::vec3 e = rest(fore);
  const glm::vec3 w = rest(hand);
  add_sphere(m, translate(s + glm::vec3(-0.01F * side, 0.0F, 0.0F)) * scale(glm::vec3(0.078F)), 6,
             SEGMENTS, part(AtlasRegion::Jersey, upper));
  // The upper arm is split halfway into sleeve and skin. Both halves follow the same bone, so this
  // seam never opens.
  const glm::vec3 sleeve_end = glm::mix(s, e, 0.5F);
  add_rod(m, s, sleeve_end, 0.062F, SEGMENTS, part(AtlasRegion::Jersey, upper));
  add_rod(m, sleeve_end, e, 0.052F, SEGMENTS, part(AtlasRegion::Skin, upper));
  // A ball at the elbow fills the wedge that would open between the two rigid rods when the arm
  // bends; the knee uses the same trick.
  add_sphere(m, translate(e) * scale(glm::vec3(0.05F)), 6, SEGMENTS, part(AtlasRegion::Skin, fore));
  add_rod(m, e, glm::mix(e, w, 0.82F), 0.046F, SEGMENTS, part(AtlasRegion::Skin, fore));
  // The cuff starts at 80% of the forearm while the skin runs to 82%, and it is slightly thicker,
  // so no gap shows between them.
  add_rod(m, glm::mix(e, w, 0.8F), w, 0.05F, SEGMENTS, part(AtlasRegion::Trim, fore));
  add_box(m, w + glm::vec3(0.055F * side, -0.005F, 0.0F), {0.11F, 0.055F, 0.085F},
          part(AtlasRegion::Gloves, hand));
  add_box(m, w + glm::vec3(0.03F * side, -0.01F, 0.05F), {0.05F, 0.035F, 0.04F},
          part(AtlasRegion::Gloves, hand));
}

void leg(Mesh& m, float side) {
  const bool left = side > 0.0F;
  const Bone thigh = left ? Bone::LeftUpLeg : Bone::RightUpLeg;
  const Bone shin = left ? Bone::LeftLeg : Bone::RightLeg;
  const Bone foot = left ? Bone::LeftFoot : Bone::RightFoot;
  const Bone toe = left ? Bone::LeftToeBase : Bone::RightToeBase;
  const glm::vec3 h = rest(thigh);
  const glm::vec3 k = rest(shin);
  const glm::vec3 a = rest(foot);
  // Heights are relative to the hip joint, hence mostly negative. The shorts reach 0.3 down and
  // the skin rod below starts at 0.28, tucked inside them.
  const ProfilePoint shorts[] = {
      {0.0F, -0.3F}, {0.092F, -0.3F}, {0.098F, -0.05F}, {0.09F, 0.06F}, {0.0F, 0.06F}};
  add_lathe(m, translate(h), shorts, SEGMENTS, part(AtlasRegion::Shorts, thigh));
  add_rod(m, h - glm::vec3(0, 0.28F, 0), k, 0.072F, SEGMENTS, part(AtlasRegion::Skin, thigh));
  add_sphere(m, translate(k) * scale(glm::vec3(0.068F)), 6, SEGMENTS,
             part(AtlasRegion::Skin, shin));
  add_rod(m, k, glm::mix(k, a, 0.2F), 0.064F, SEGMENTS, part(AtlasRegion::Skin, shin));
  // These heights count up from the ankle, where the lathe is placed.
  const ProfilePoint sock[] = {
      {0.0F, 0.0F}, {0.05F, 0.0F}, {0.066F, 0.26F}, {0.064F, 0.34F}, {0.0F, 0.34F}};
  add_lathe(m, translate(a), sock, SEGMENTS, part(AtlasRegion::Socks, shin));
  add_box(m, a + glm::vec3(0.0F, -0.02F, 0.035F), {0.11F, 0.1F, 0.2F},
          part(AtlasRegion::Shoes, foot));
  add_box(m, a + glm::vec3(0.0F, -0.07F, 0.05F), {0.115F, 0.02F, 0.25F},
          part(AtlasRegion::Trim, foot));
  // The toe cap has its own bone, so it can bend apart from the rest of the shoe.
  add_box(m, rest(toe) + glm::vec3(0.0F, 0.005F, 0.04F), {0.105F, 0.07F, 0.09F},
          part(AtlasRegion::Shoes, toe));
}

// Torso slices overlap by 0.02 to 0.03 in height: the hips end at 1.06 and the spine starts at
// 1.03, for example. Keep such an overlap when changing a profile, or gaps appear as the spine
// bends.
Mesh body_mesh() {
  Mesh m;
  torso(m, Bone::Hips, AtlasRegion::Shorts,
        {{0.0F, 0.84F}, {0.16F, 0.84F}, {0.175F, 0.96F}, {0.15F, 1.06F}, {0.0F, 1.06F}}, 0.72F);
  torso(m, Bone::Spine, AtlasRegion::Jersey,
        {{0.0F, 1.03F}, {0.145F, 1.03F}, {0.15F, 1.2F}, {0.0F, 1.2F}}, 0.7F);
  torso(m, Bone::Spine01, AtlasRegion::Jersey,
        {{0.0F, 1.18F}, {0.152F, 1.18F}, {0.19F, 1.36F}, {0.0F, 1.36F}}, 0.68F);
  torso(m, Bone::Spine02, AtlasRegion::Jersey,
        {{0.0F, 1.34F},
         {0.192F, 1.34F},
         {0.205F, 1.47F},
         {0.14F, 1.55F},
         {0.06F, 1.57F},
         {0.0F, 1.57F}},
        0.66F);
  add_box(m, translate({0.0F, 1.05F, 0.0F}) * scale({0.31F, 0.03F, 0.22F}),
          part(AtlasRegion::Trim, Bone::Hips));
  head(m);
  arm(m, 1.0F);
  arm(m, -1.0F);
  leg(m, 1.0F);
  leg(m, -1.0F);
  return m;
}

// Root node, then one node per bone: the same tree in the champion and every motion file.
std::vector<Node> skeleton_nodes() {
  std::vector<Node> nodes;
  nodes.push_back(Node{.name = std::string(RIG_ROOT)});
  for (const BoneDef& b : BONES) {
    // Nodes store offsets from their parent while BONES holds model-space positions, so the
    // parent's position is subtracted. A bone without a parent keeps its position as it is.
    const glm::vec3 parent_rest =
        b.parent < 0 ? glm::vec3(0.0F) : BONES[static_cast<std::size_t>(b.parent)].rest;
    // Adding 1 skips the root node and also turns a parent of -1 into 0, which hangs that bone on
    // the root.
    nodes.push_back(Node{
        .name = std::string(b.name), .parent = b.parent + 1, .translation = b.rest - parent_rest});
  }
  return nodes;
}

}  // namespace

std::vector<std::uint8_t> build_champion() {
  Document doc;
  // White base colour: the team skin texture replaces the (absent) base-colour texture.
  doc.materials.push_back({.name = "Kit", .base_color = glm::vec4(1.0F), .roughness = 0.55F});
  // The 0 beside the mesh is the index of the Kit material pushed above.
  doc.meshes.push_back(
      {"Body", {Primitive{body_mesh(), 0}}, {.colors = false, .uvs = true, .skinned = true}});
  doc.nodes = skeleton_nodes();
  Skin skin{.name = "Armature", .skeleton = 1};
  for (std::size_t b = 0; b < BONE_COUNT; ++b) {
    skin.joints.push_back(static_cast<int>(b) + 1);
    glm::mat4 inverse_bind(1.0F);
    // Bones have no rotation at rest, so undoing the bind pose is a plain shift by the negated
    // position. In glm, index 3 is the translation column.
    inverse_bind[3] = glm::vec4(-BONES[b].rest, 1.0F);
    skin.inverse_binds.push_back(inverse_bind);
  }
  doc.skins.push_back(skin);
  // Appended after the bones; placed earlier it would shift every b + 1 node number used by the
  // skin.
  doc.nodes.push_back(Node{.name = "Body", .parent = 0, .mesh = 0, .skin = 0});
  for (const ClipDef& def : champion_clips()) {
    doc.clips.push_back(sample_clip(def, 1));
  }
  return encode_glb(doc);
}

// The index follows the motion clip table and must lie within it. Nodes are built just as for the
// champion, so the clip addresses the same bones there.
std::vector<std::uint8_t> build_motion(std::size_t index) {
  CHECK(index < motion_clips().size(), "a motion file exists for the index");
  Document doc;
  doc.nodes = skeleton_nodes();
  doc.clips.push_back(sample_clip(motion_clips()[index], 1));
  return encode_glb(doc);
}

}  // namespace quillmere::assetgen
