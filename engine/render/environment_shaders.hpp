// GLSL 330 core sources of the skybox and of the environment-map filters
// (internal to the render area).
#pragma once

#include <string>

namespace eng {

// A full-screen triangle at the far plane, with its NDC position for the fragment stage.
std::string far_plane_vertex_source();
// The skybox: the cube image along each pixel's view direction, times a scale.
std::string skybox_fragment_source();
// One cube face of the cosine-convolved (diffuse irradiance) map.
std::string irradiance_fragment_source();
// One cube face of one mip of the GGX-prefiltered specular map.
std::string specular_fragment_source();

}  // namespace eng
