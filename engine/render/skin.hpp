// Skinned drawing input: the joint matrices of a mesh entity, in world space (joint global
// times inverse bind), written after transform propagation and read by the renderer.
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace eng {

// The skinned shader's joint limit.
inline constexpr std::size_t MAX_JOINTS = 64;

// A mesh entity with this and a mesh with joints and weights is drawn skinned: its own
// transform is ignored, as the joints place every vertex.
struct SkinnedMeshJoints {
  std::vector<glm::mat4> matrices;  // at most MAX_JOINTS are used
};

}  // namespace eng
