// Sky radiance and its cube image.
#include "render/sky.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "eng/core/check.hpp"
#include "eng/render/environment.hpp"

namespace quillmere::render {
namespace {

// Turns a view direction into light: a vertical gradient, a glow and disc around the sun, and
// noise clouds laid over both. The cube image is built by taking each texel's direction,
// normalising it, evaluating that radiance and packing it into half floats. The functions share no
// mutable state, so the six faces can be filled at the same time, each into its own stretch of one
// buffer. The image is made only after every thread has been joined.
constexpr float SUN_YAW = 0.85f;
constexpr float SUN_PITCH = -0.62f;

constexpr glm::vec3 HORIZON{1.05f, 0.56f, 0.32f};
constexpr glm::vec3 LOW_SKY{0.42f, 0.42f, 0.62f};
constexpr glm::vec3 ZENITH{0.10f, 0.20f, 0.46f};
constexpr glm::vec3 GROUND{0.10f, 0.09f, 0.10f};
constexpr glm::vec3 SUN_GLOW{1.0f, 0.55f, 0.25f};
constexpr glm::vec3 SUN_DISC{1.0f, 0.8f, 0.55f};
constexpr glm::vec3 CLOUD_LOW{1.25f, 0.82f, 0.68f};
constexpr glm::vec3 CLOUD_HIGH{0.46f, 0.42f, 0.55f};
constexpr glm::vec3 CLOUD_SUNLIT{0.6f, 0.36f, 0.18f};
constexpr int CLOUD_OCTAVES = 5;
constexpr float OCTAVE_SCALE = 2.03f;

// Flat at both ends, so blends meet without a crease: 0.25 gives 0.156, 0.5 gives 0.5. The input
// must already lie in 0..1, since the cubic leaves that range outside it.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }
float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float w) { return a + (b - a) * w; }
float lerp(float a, float b, float w) { return a + (b - a) * w; }

// floor() as a 32-bit signed integer, saturating; NaN gives 0.
std::int32_t saturating_floor(float x) {
  if (std::isnan(x)) return 0;
  const float f = std::floor(x);
  if (f <= float(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  // The largest int32 rounds up to 2^31 as a float, so this comparison catches every value the
  // cast below could not hold.
  if (f >= float(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return std::int32_t(f);
}

// Blends the hashes of the four lattice corners around the point. The eased fraction reaches 0 and
// 1 on the cell borders, where neighbouring cells use the same corners, so the noise has no seams.
float value_noise(float x, float y) {
  const std::int32_t ix = saturating_floor(x), iy = saturating_floor(y);
  const float sx = smooth(x - std::floor(x)), sy = smooth(y - std::floor(y));
  // Wrapping neighbours: the lattice is a hash, so ix + 1 may wrap like the hash does.
  const auto next = [](std::int32_t i) { return std::int32_t(std::uint32_t(i) + 1u); };
  return lerp(lerp(lattice_hash(ix, iy), lattice_hash(next(ix), iy), sx),
              lerp(lattice_hash(ix, next(iy)), lattice_hash(next(ix), next(iy)), sx), sy);
}

// Five octaves weighted 0.5, 0.25 and so on down to 0.03125 sum to at most 0.96875; the cover
// thresholds in sky_color are set against that range.
float cloud_noise(glm::vec2 p) {
  float n = 0.0f, amplitude = 0.5f, scale = 1.0f;
  for (int o = 0; o < CLOUD_OCTAVES; ++o) {
    n += amplitude * value_noise(p.x * scale, p.y * scale);
    amplitude *= 0.5f;
    scale *= OCTAVE_SCALE;
  }
  return n;
}

}  // namespace

glm::quat sun_rotation() {
  return glm::angleAxis(SUN_YAW, glm::vec3(0, 1, 0)) *
         glm::angleAxis(SUN_PITCH, glm::vec3(1, 0, 0));
}

// With the fixed yaw and pitch this comes to about (0.61, 0.58, 0.54), so the sun stands roughly
// 36 degrees above the horizon.
glm::vec3 sun_direction() { return -(sun_rotation() * glm::vec3(0.0f, 0.0f, -1.0f)); }

float lattice_hash(std::int32_t i, std::int32_t j) {
  // Unsigned arithmetic makes negative coordinates and overflowing products wrap; in signed
  // integers the overflow would be undefined.
  std::uint32_t m = std::uint32_t(i) * 0x9E3779B1u + std::uint32_t(j) * 0xC2B2AE3Du;
  m ^= m >> 15;
  m *= 0x27D4EB2Fu;
  m ^= m >> 13;
  return float(m & 0xFFFFu) / 65535.0f;
}

glm::vec3 sky_color(glm::vec3 d, glm::vec3 s) {
  glm::vec3 c = lerp(HORIZON, LOW_SKY, smooth(clamp01(d.y / 0.22f)));
  // The zenith starts to blend in at a height of 0.16, before the low sky is complete at 0.22, and
  // takes over fully at 0.75.
  c = lerp(c, ZENITH, smooth(clamp01((d.y - 0.16f) / 0.59f)));
  c = lerp(c, GROUND, smooth(clamp01(-d.y / 0.05f)));
  // Without the clamp the even powers below would light a second glow and disc opposite the sun.
  const float k = std::max(glm::dot(d, s), 0.0f);
  // The two exponents set the sizes: 45 degrees from the sun the glow keeps about 6% of its peak,
  // while the disc is down to about 13% only 3 degrees away.
  c += 0.55f * std::pow(k, 8.0f) * SUN_GLOW + 40.0f * std::pow(k, 1500.0f) * SUN_DISC;
  if (d.y > 0.01f) {
    // Projects the direction onto a flat cloud layer. The added 0.12 keeps the divisor above 0.13,
    // so the pattern is not squeezed endlessly toward the horizon.
    const glm::vec2 p = 1.5f * glm::vec2(d.x, d.z) / (d.y + 0.12f);
    const float n = cloud_noise(p);
    const float ws = smooth(clamp01((d.y - 0.05f) / 0.45f));
    const glm::vec3 cloud = lerp(CLOUD_LOW, CLOUD_HIGH, ws) + std::pow(k, 5.0f) * CLOUD_SUNLIT;
    const float cover = smooth(clamp01((n - 0.46f) / 0.28f));
    // Starts from zero at the height where the branch begins, so the clouds fade in without an
    // edge; at full cover a tenth of the sky still shows through.
    const float a = smooth(clamp01((d.y - 0.01f) / 0.09f)) * cover * 0.9f;
    c = lerp(c, cloud, a);
  }
  return c;
}

std::uint16_t half_by_truncation(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const auto sign = std::uint16_t((bits >> 16) & 0x8000u);
  const float magnitude = std::fabs(value);
  // NaN fails both magnitude comparisons below, so it has to be caught before the exponent is
  // rebuilt.
  if (std::isnan(value)) return std::uint16_t(sign | 0x7E00u);
  if (magnitude >= 65536.0f) return std::uint16_t(sign | 0x7C00u);
  if (magnitude < 0x1p-14f) return sign;
  // The range checks leave a result of 1 to 30, which fits the five exponent bits. For 1.0 the
  // field is 127, giving 15 and the half 0x3C00.
  const std::uint32_t exponent = ((bits >> 23) & 0xFFu) - 127u + 15u;
  const std::uint32_t mantissa = (bits >> 13) & 0x3FFu;
  return std::uint16_t(sign | (exponent << 10) | mantissa);
}

glm::vec3 sky_texel_direction(std::uint32_t face, std::uint32_t column, std::uint32_t row) {
  return eng::cube_face_direction(face, eng::cube_texel_uv(column, row, SKY_FACE_SIZE));
}

eng::Image sky_cubemap() {
  const glm::vec3 sun = sun_direction();
  constexpr std::size_t TEXELS = std::size_t(SKY_FACE_SIZE) * SKY_FACE_SIZE;
  std::vector<std::uint16_t> halves(TEXELS * 6 * 4);
  const std::uint16_t one = half_by_truncation(1.0f);
  const auto fill_face = [&](std::uint32_t face) {
    // Each face owns 256 * 256 * 4 = 262144 consecutive halves, so the threads write without a
    // lock.
    std::size_t at = face * TEXELS * 4;
    for (std::uint32_t row = 0; row < SKY_FACE_SIZE; ++row) {
      for (std::uint32_t column = 0; column < SKY_FACE_SIZE; ++column) {
        const glm::vec3 c = sky_color(glm::normalize(sky_texel_direction(face, column, row)), sun);
        halves[at++] = half_by_truncation(c.r);
        halves[at++] = half_by_truncation(c.g);
        halves[at++] = half_by_truncation(c.b);
        halves[at++] = one;
      }
    }
  };
  // The faces do not depend on each other: a thread each, so the first frame does not wait for
  // all six in turn. A face whose thread cannot start is filled here.
  std::vector<std::thread> workers;
  for (std::uint32_t face = 1; face < 6; ++face) {
    try {
      workers.emplace_back(fill_face, face);
    } catch (const std::system_error&) {
      fill_face(face);
    }
  }
  fill_face(0);
  // The copy below reads the whole buffer, and the workers refer to locals of this function, so
  // all of them must have finished here.
  for (std::thread& worker : workers) worker.join();
  std::vector<std::uint8_t> bytes(halves.size() * sizeof(std::uint16_t));
  std::memcpy(bytes.data(), halves.data(), bytes.size());
  std::optional<eng::Image> image = eng::Image::from_pixels(
      SKY_FACE_SIZE, SKY_FACE_SIZE, eng::ImageFormat::Rgba16Float, std::move(bytes), 6);
  CHECK(image.has_value(), "the sky cube has six square faces of half floats");
  image->keep_cpu_copy = false;
  image->sampler = {.wrap_u = eng::ImageWrap::ClampToEdge,
                    .wrap_v = eng::ImageWrap::ClampToEdge,
                    .wrap_w = eng::ImageWrap::ClampToEdge};
  return std::move(*image);
}

}  // namespace quillmere::render
