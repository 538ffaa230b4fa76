// The UI render pass: one small program for boxes (signed-distance rounded
// rectangles with borders, gradient and image fills) and one for glyph quads
// from the coverage atlas. Colours are blended in sRGB with premultiplied
// alpha, so the output suits a plain 8-bit framebuffer.
#include "eng/ui/ui_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "eng/app/schedule_label.hpp"
#include "eng/core/log.hpp"
#include "eng/ecs/storage.hpp"
#include "eng/render/gl_program.hpp"
#include "eng/render/renderer.hpp"
#include "eng/ui/font.hpp"
#include "eng/ui/interaction.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"

namespace eng {
namespace {

// Turns the laid-out nodes of a world into GL draws. UiRenderPlugin hooks the drawing in as an
// overlay pass or as a system; both lead to draw_ui_overlay, which creates the renderer on first
// use and calls draw. That sorts the nodes by stack index, refreshes the glyph atlas, carries
// rotations from parent to child and, for a visible node, sets the scissor and draws the box
// layers, then the text. Both vertex shaders map pixels with y pointing down to clip space. The
// context that owns the GL objects must be current throughout.
constexpr const char* BOX_VS = R"(#version 330 core
layout(location = 0) in vec2 a_corner;
uniform vec4 u_rect;
uniform mat3 u_transform;
uniform vec2 u_viewport;
out vec2 v_local;
void main() {
  vec2 p = u_rect.xy + a_corner * u_rect.zw;
  v_local = a_corner * u_rect.zw;
  vec2 s = (u_transform * vec3(p, 1.0)).xy;
  gl_Position = vec4(s.x / u_viewport.x * 2.0 - 1.0, 1.0 - s.y / u_viewport.y * 2.0, 0.0, 1.0);
}
)";

// Coverage comes from the signed distance to the rounded edge, giving about one pixel of
// antialiasing: half a pixel inside is 1, on the edge 0.5, half a pixel outside 0. Gradient
// positions are percentages of the distance from centre to corner. Border mode subtracts the inner
// shape's coverage from the outer one; an inner radius is the outer one less the thicker adjoining
// side, so radius 10 with left 2 and top 4 leaves 6. Colour is encoded to sRGB before it is
// multiplied by alpha.
constexpr const char* BOX_FS = R"(#version 330 core
in vec2 v_local;
out vec4 o_color;
uniform vec2 u_size;
uniform vec4 u_radius;   // top-left, top-right, bottom-right, bottom-left
uniform vec4 u_border;   // left, right, top, bottom
uniform int u_mode;      // 0 colour, 1 radial gradient, 2 image, 3 border
uniform vec4 u_color;    // linear, straight alpha
uniform vec4 u_border_color[4];
uniform int u_stop_count;
uniform vec4 u_stop_color[8];
uniform float u_stop_pos[8];
uniform float u_stop_hint[8];
uniform sampler2D u_image;
uniform vec4 u_content;  // x, y, w, h in local pixels

float sd_round_box(vec2 p, vec2 half_size, vec4 r) {
  float rr = p.x > 0.0 ? (p.y > 0.0 ? r.z : r.y) : (p.y > 0.0 ? r.w : r.x);
  vec2 q = abs(p) - half_size + rr;
  return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - rr;
}
vec3 to_srgb(vec3 c) {
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
vec4 gradient(vec2 p) {
  float t = length(p - u_size * 0.5) / max(length(u_size * 0.5), 1e-4) * 100.0;
  if (t <= u_stop_pos[0]) return u_stop_color[0];
  for (int i = 0; i + 1 < u_stop_count; ++i) {
    if (t <= u_stop_pos[i + 1]) {
      float f = (t - u_stop_pos[i]) / max(u_stop_pos[i + 1] - u_stop_pos[i], 1e-4);
      float h = clamp(u_stop_hint[i], 0.001, 0.999);
      if (abs(h - 0.5) > 1e-4) f = pow(f, log(0.5) / log(h));
      return mix(u_stop_color[i], u_stop_color[i + 1], f);
    }
  }
  return u_stop_color[u_stop_count - 1];
}
vec4 border_color(vec2 p) {
  vec4 d = vec4(p.x, u_size.x - p.x, p.y, u_size.y - p.y) / max(u_border, vec4(1e-4));
  d = mix(vec4(1e9), d, step(vec4(1e-4), u_border));
  if (d.x <= d.y && d.x <= d.z && d.x <= d.w) return u_border_color[0];
  if (d.y <= d.z && d.y <= d.w) return u_border_color[1];
  if (d.z <= d.w) return u_border_color[2];
  return u_border_color[3];
}
void main() {
  vec2 half_size = u_size * 0.5;
  float outer = clamp(0.5 - sd_round_box(v_local - half_size, half_size, u_radius), 0.0, 1.0);
  vec4 c;
  float coverage = outer;
  if (u_mode == 3) {
    vec2 lo = vec2(u_border.x, u_border.z);
    vec2 hi = u_size - vec2(u_border.y, u_border.w);
    vec2 ih = max((hi - lo) * 0.5, vec2(0.0));
    vec4 ir = max(u_radius - vec4(max(u_border.x, u_border.z), max(u_border.y, u_border.z),
                                  max(u_border.y, u_border.w), max(u_border.x, u_border.w)), 0.0);
    float inner = clamp(0.5 - sd_round_box(v_local - (lo + hi) * 0.5, ih, ir), 0.0, 1.0);
    if (hi.x <= lo.x || hi.y <= lo.y) inner = 0.0;
    coverage = max(outer - inner, 0.0);
    c = border_color(v_local);
  } else if (u_mode == 1) {
    c = gradient(v_local);
  } else if (u_mode == 2) {
    vec2 uv = (v_local - u_content.xy) / max(u_content.zw, vec2(1e-4));
    bool inside = all(greaterThanEqual(uv, vec2(0.0))) && all(lessThan(uv, vec2(1.0)));
    c = inside ? texture(u_image, uv) : vec4(0.0);
  } else {
    c = u_color;
  }
  float a = c.a * coverage;
  o_color = vec4(to_srgb(max(c.rgb, vec3(0.0))) * a, a);
}
)";

// The offset is added before the transform, so a text shadow turns together with its rotated node.
constexpr const char* GLYPH_VS = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
uniform mat3 u_transform;
uniform vec2 u_viewport;
uniform vec2 u_offset;
out vec2 v_uv;
void main() {
  vec2 s = (u_transform * vec3(a_pos + u_offset, 1.0)).xy;
  v_uv = a_uv;
  gl_Position = vec4(s.x / u_viewport.x * 2.0 - 1.0, 1.0 - s.y / u_viewport.y * 2.0, 0.0, 1.0);
}
)";

// The atlas's red channel is glyph coverage and scales the alpha. Encoding and premultiplying
// match BOX_FS, because both programs draw under the one blend function set in draw().
constexpr const char* GLYPH_FS = R"(#version 330 core
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_atlas;
uniform vec4 u_color;
vec3 to_srgb(vec3 c) {
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void main() {
  float a = texture(u_atlas, v_uv).r * u_color.a;
  o_color = vec4(to_srgb(max(u_color.rgb, vec3(0.0))) * a, a);
}
)";

// The render core's program builder, with the UI's error text.
GLuint link(const char* vs, const char* fs, std::string* error) {
  const ProgramBuild build = build_program(vs, fs);
  if (build.program) return *build.program;
  if (error != nullptr) *error = "UI program failed to build: " + build.log;
  // GL never names a program 0, so create() can test for it as failure.
  return 0;
}

// An unknown or unused name gives -1, which the glUniform calls silently ignore.
GLint loc(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

// Pixels are scaled by px_scale, percentages refer to the shorter side, and other kinds give 0.
// The cap at half the shorter side keeps neighbouring corners from overlapping: on a 200 by 40
// node both 50 percent and 30 px at scale 1 give 20. The size must not be negative, since
// std::clamp needs ordered bounds.
float resolve_radius(Val v, const ComputedNode& cn) {
  const float shorter = std::min(cn.size.x, cn.size.y);
  float r = 0.0f;
  if (v.kind == ValKind::Px) r = v.value * cn.px_scale;
  if (v.kind == ValKind::Percent) r = shorter * v.value / 100.0f;
  return std::clamp(r, 0.0f, shorter / 2.0f);
}

// The last column is the centre minus the rotated centre, which keeps the centre fixed. For centre
// (10, 0) and a quarter turn, rotation gives (0, 10), the translation is (10, -10), and the sum is
// (10, 0) again. With y down, positive angles turn clockwise on screen.
glm::mat3 rotation_about(glm::vec2 centre, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  glm::mat3 m(1.0f);
  m[0] = glm::vec3(c, s, 0.0f);
  m[1] = glm::vec3(-s, c, 0.0f);
  m[2] =
      glm::vec3(centre - glm::vec2(c * centre.x - s * centre.y, s * centre.x + c * centre.y), 1.0f);
  return m;
}

// Scissor for a clip rect in top-left pixel coordinates; false when nothing shows.
bool set_scissor(const PixelRect& clip, glm::ivec2 fb) {
  const glm::vec2 lo = glm::max(clip.min, glm::vec2(0.0f));
  const glm::vec2 hi = glm::min(clip.max, glm::vec2(fb));
  // Written as a negation so that a NaN bound also counts as nothing to show.
  if (!(hi.x > lo.x && hi.y > lo.y)) return false;
  // Rounding outwards keeps partly covered edge pixels, and glScissor counts y from the bottom.
  // With a framebuffer 600 high, a clip from y 10.2 to 50.5 becomes rows 10 to 51, so the scissor
  // starts at 549 with height 41.
  const GLint x = static_cast<GLint>(std::floor(lo.x));
  const GLint y = static_cast<GLint>(std::floor(lo.y));
  const GLint x1 = static_cast<GLint>(std::ceil(hi.x));
  const GLint y1 = static_cast<GLint>(std::ceil(hi.y));
  glScissor(x, fb.y - y1, x1 - x, y1 - y);
  return true;
}

}  // namespace

UiRenderer::UiRenderer(UiRenderer&&) noexcept = default;
// A defaulted move copies the GL names and leaves them in the source too, so call release() on
// only one of the two. Names already held by the target are overwritten, not deleted.
UiRenderer& UiRenderer::operator=(UiRenderer&&) noexcept = default;

std::optional<UiRenderer> UiRenderer::create(std::string* error) {
  UiRenderer r;
  r.box_program_ = link(BOX_VS, BOX_FS, error);
  if (r.box_program_ == 0) return std::nullopt;
  r.glyph_program_ = link(GLYPH_VS, GLYPH_FS, error);
  if (r.glyph_program_ == 0) {
    // The destructor frees no GL objects, so the first program has to be deleted here.
    glDeleteProgram(r.box_program_);
    return std::nullopt;
  }
  // Two triangles over the unit square; BOX_VS stretches them to the node's rectangle.
  const float corners[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  glGenVertexArrays(1, &r.quad_vao_);
  glGenBuffers(1, &r.quad_vbo_);
  glBindVertexArray(r.quad_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, r.quad_vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  // The vertex array records the buffer bound when the pointer is set, so the buffer binding must
  // come first. Drawing then needs only the vertex array.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

  glGenVertexArrays(1, &r.glyph_vao_);
  glGenBuffers(1, &r.glyph_vbo_);
  glBindVertexArray(r.glyph_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, r.glyph_vbo_);
  glEnableVertexAttribArray(0);
  // Four floats per vertex, x, y, u, v, in the order draw_text writes them.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  glBindVertexArray(0);

  glGenTextures(1, &r.atlas_texture_);
  glBindTexture(GL_TEXTURE_2D, r.atlas_texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Reserves storage without contents; upload_atlas fills it with glTexSubImage2D, which needs
  // this same size and format.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::SIZE, GlyphAtlas::SIZE, 0, GL_RED,
               GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps, and without them the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return r;
}

// Needs the owning context to be current. The final reset to a default object zeroes the names,
// and GL ignores deletion of 0, so a second call does nothing. The object cannot draw afterwards;
// a new one must come from create().
void UiRenderer::release() {
  for (auto& [image, tex] : images_) glDeleteTextures(1, &tex.texture);
  images_.clear();
  glDeleteTextures(1, &atlas_texture_);
  glDeleteBuffers(1, &quad_vbo_);
  glDeleteBuffers(1, &glyph_vbo_);
  glDeleteVertexArrays(1, &quad_vao_);
  glDeleteVertexArrays(1, &glyph_vao_);
  glDeleteProgram(box_program_);
  glDeleteProgram(glyph_program_);
  *this = UiRenderer();
}

// Keeps one texture per image address until release(), and uploads again only when the image's
// revision changes. It leaves the texture bound on the active unit, which draw_box_layers relies
// on instead of using the returned name.
std::uint32_t UiRenderer::texture_for(const UiImage& image) {
  ImageTexture& tex = images_[&image];
  if (tex.texture == 0) {
    glGenTextures(1, &tex.texture);
    glBindTexture(GL_TEXTURE_2D, tex.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    tex.revision = image.revision + 1;  // force the first upload
  }
  glBindTexture(GL_TEXTURE_2D, tex.texture);
  // GL reads width * height * 4 bytes, so a shorter buffer would be read past its end. An image
  // that fails the check keeps its previous texture contents, and its revision stays unrecorded,
  // so the next draw checks it again.
  const bool well_formed =
      image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
  if (tex.revision != image.revision && well_formed && image.width > 0 && image.height > 0) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The sRGB format makes sampling return linear colour, which BOX_FS expects before it encodes.
    // Reallocating the storage also lets an image change size between revisions.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, static_cast<GLsizei>(image.width),
                 static_cast<GLsizei>(image.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    tex.revision = image.revision;
  }
  return tex.texture;
}

// Sends the whole atlas, but only when its revision differs from the last one uploaded. draw()
// calls this before any text is drawn.
void UiRenderer::upload_atlas(World& world) {
  const FontStore* fonts = world.resource<FontStore>();
  if (fonts == nullptr || fonts->atlas().revision() == atlas_revision_) return;
  glBindTexture(GL_TEXTURE_2D, atlas_texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GlyphAtlas::SIZE, GlyphAtlas::SIZE, GL_RED,
                  GL_UNSIGNED_BYTE, fonts->atlas().pixels().data());
  atlas_revision_ = fonts->atlas().revision();
}

// Locations are looked up once per draw() and shared by all its nodes. The struct is public in the
// class so that the free function draw_gradient can take it.
struct UiRenderer::BoxUniforms {
  GLint rect, transform, viewport, size, radius, border, mode, color, border_color, stop_count,
      stop_color, stop_pos, stop_hint, image, content;
  explicit BoxUniforms(GLuint p)
      : rect(loc(p, "u_rect")),
        transform(loc(p, "u_transform")),
        viewport(loc(p, "u_viewport")),
        size(loc(p, "u_size")),
        radius(loc(p, "u_radius")),
        border(loc(p, "u_border")),
        mode(loc(p, "u_mode")),
        color(loc(p, "u_color")),
        border_color(loc(p, "u_border_color")),
        stop_count(loc(p, "u_stop_count")),
        stop_color(loc(p, "u_stop_color")),
        stop_pos(loc(p, "u_stop_pos")),
        stop_hint(loc(p, "u_stop_hint")),
        image(loc(p, "u_image")),
        content(loc(p, "u_content")) {}
};

namespace {

// Must equal the length of the u_stop arrays in BOX_FS; further stops are dropped.
constexpr int MAX_STOPS = 8;

void draw_gradient(const UiRenderer::BoxUniforms& u, const RadialGradient& g) {
  const int n = static_cast<int>(std::min<std::size_t>(g.stops.size(), MAX_STOPS));
  // With no stops the shader would index element -1.
  if (n == 0) return;
  glm::vec4 colors[MAX_STOPS];
  float positions[MAX_STOPS];
  float hints[MAX_STOPS];
  // Starts below any real percentage so the first stop keeps its position. Stops at 0, 60 and 40
  // become 0, 60 and 60, which gives a sharp change from the second colour to the third at 60.
  float last = -1e9f;
  for (int i = 0; i < n; ++i) {
    colors[i] = g.stops[static_cast<std::size_t>(i)].color.to_linear();
    // CSS: a stop before an earlier one sits on it.
    last = std::max(last, g.stops[static_cast<std::size_t>(i)].position_percent);
    positions[i] = last;
    // A hint belongs to the span from this stop to the next and says where the halfway colour
    // falls. 0.5 is a plain linear blend; 0.25 raises the fraction to the power 0.5, so a quarter
    // of the way in already gives one half.
    hints[i] = g.stops[static_cast<std::size_t>(i)].hint;
  }
  glUniform1i(u.mode, 1);
  glUniform1i(u.stop_count, n);
  glUniform4fv(u.stop_color, n, glm::value_ptr(colors[0]));
  glUniform1fv(u.stop_pos, n, positions);
  glUniform1fv(u.stop_hint, n, hints);
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

}  // namespace

// Background colour, gradients, image, then border, each one draw of the quad.
void UiRenderer::draw_box_layers(World& world, Entity e, const ComputedNode& cn,
                                 const BoxUniforms& bu) {
  // Uniforms keep their values between draws, so these geometry values serve every layer below.
  // The box program must already be in use.
  glUniform4f(bu.rect, cn.position.x, cn.position.y, cn.size.x, cn.size.y);
  glUniform2fv(bu.size, 1, glm::value_ptr(cn.size));
  const BorderRadius* br = world.get<BorderRadius>(e);
  const glm::vec4 radius =
      br == nullptr
          ? glm::vec4(0.0f)
          : glm::vec4(resolve_radius(br->top_left, cn), resolve_radius(br->top_right, cn),
                      resolve_radius(br->bottom_right, cn), resolve_radius(br->bottom_left, cn));
  glUniform4fv(bu.radius, 1, glm::value_ptr(radius));
  glUniform4fv(bu.border, 1, glm::value_ptr(cn.border));
  if (const BackgroundColor* bg = world.get<BackgroundColor>(e);
      bg != nullptr && bg->color.value.a > 0.0f) {
    const glm::vec4 c = bg->color.to_linear();
    glUniform1i(bu.mode, 0);
    glUniform4fv(bu.color, 1, glm::value_ptr(c));
    glDrawArrays(GL_TRIANGLES, 0, 6);
  }
  // Drawn in list order, so later gradients blend over earlier ones.
  if (const BackgroundGradient* gr = world.get<BackgroundGradient>(e)) {
    for (const RadialGradient& g : gr->gradients) draw_gradient(bu, g);
  }
  if (const ImageNode* img = world.get<ImageNode>(e); img != nullptr && img->image) {
    // The unit is selected first because texture_for binds to whichever unit is active.
    glActiveTexture(GL_TEXTURE0);
    texture_for(*img->image);
    const PixelRect content = cn.content_rect();
    glUniform1i(bu.image, 0);
    // The shader measures from the node's top-left corner, so the content rectangle is made
    // relative to it: content at x 108 in a node at x 100 starts at 8. Pixels outside it stay
    // transparent.
    glUniform4f(bu.content, content.min.x - cn.position.x, content.min.y - cn.position.y,
                content.max.x - content.min.x, content.max.y - content.min.y);
    glUniform1i(bu.mode, 2);
    glDrawArrays(GL_TRIANGLES, 0, 6);
  }
  if (const BorderColor* bc = world.get<BorderColor>(e);
      bc != nullptr && glm::any(glm::greaterThan(cn.border, glm::vec4(0.0f)))) {
    // The order left, right, top, bottom must match u_border. At corners the shader picks the side
    // with the smallest depth relative to its width: with left 2 and top 4, the point (1, 1) has
    // depths 0.5 and 0.25 and takes the top colour.
    const glm::vec4 colors[4] = {bc->left.to_linear(), bc->right.to_linear(), bc->top.to_linear(),
                                 bc->bottom.to_linear()};
    glUniform1i(bu.mode, 3);
    glUniform4fv(bu.border_color, 4, glm::value_ptr(colors[0]));
    glDrawArrays(GL_TRIANGLES, 0, 6);
  }
}

// Glyph quads of a text node, its shadow first.
void UiRenderer::draw_text(World& world, Entity e, const ComputedNode& cn, const glm::mat3& m,
                           glm::vec2 viewport) {
  const GLint g_transform = loc(glyph_program_, "u_transform");
  const GLint g_viewport = loc(glyph_program_, "u_viewport");
  const GLint g_offset = loc(glyph_program_, "u_offset");
  const GLint g_color = loc(glyph_program_, "u_color");
  const GLint g_atlas = loc(glyph_program_, "u_atlas");
  const TextLayoutInfo* text = world.get<TextLayoutInfo>(e);
  const FontStore* fonts = world.resource<FontStore>();
  // Text laid out under another font generation is skipped until its layout matches the store
  // again.
  if (text == nullptr || text->glyphs.empty() || fonts == nullptr ||
      text->font_generation != fonts->generation())
    return;
  const glm::vec2 origin = cn.content_rect().min;
  constexpr float INV = 1.0f / static_cast<float>(GlyphAtlas::SIZE);
  glyph_vertices_.clear();
  for (const PlacedGlyph& g : text->glyphs) {
    const glm::vec2 p0 = origin + g.position, p1 = p0 + g.size;
    // The same size is used on screen and in the atlas, so one texel covers one pixel when the
    // node is not rotated.
    const glm::vec2 t0 = glm::vec2(g.atlas_pos) * INV, t1 = (glm::vec2(g.atlas_pos) + g.size) * INV;
    const float quad[] = {p0.x, p0.y, t0.x, t0.y, p1.x, p0.y, t1.x, t0.y, p1.x, p1.y, t1.x, t1.y,
                          p0.x, p0.y, t0.x, t0.y, p1.x, p1.y, t1.x, t1.y, p0.x, p1.y, t0.x, t1.y};
    glyph_vertices_.insert(glyph_vertices_.end(), std::begin(quad), std::end(quad));
  }
  glUseProgram(glyph_program_);
  glBindVertexArray(glyph_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, glyph_vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(glyph_vertices_.size() * sizeof(float)),
               glyph_vertices_.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_texture_);
  glUniform1i(g_atlas, 0);
  glUniform2fv(g_viewport, 1, glm::value_ptr(viewport));
  glUniformMatrix3fv(g_transform, 1, GL_FALSE, glm::value_ptr(m));
  // Six vertices of four floats per glyph: two glyphs give 48 floats and 12 vertices.
  const auto count = static_cast<GLsizei>(glyph_vertices_.size() / 4);
  if (const TextShadow* shadow = world.get<TextShadow>(e)) {
    // The shadow reuses the glyph vertices; an offset of 2 at px_scale 1.5 moves them 3 pixels.
    const glm::vec2 offset = shadow->offset * cn.px_scale;
    const glm::vec4 c = shadow->color.to_linear();
    glUniform2fv(g_offset, 1, glm::value_ptr(offset));
    glUniform4fv(g_color, 1, glm::value_ptr(c));
    glDrawArrays(GL_TRIANGLES, 0, count);
  }
  const TextColor* tc = world.get<TextColor>(e);
  const glm::vec4 c = (tc != nullptr ? tc->color : WHITE).to_linear();
  // Clears the offset left in the program by a shadow, of this node or an earlier one.
  glUniform2f(g_offset, 0.0f, 0.0f);
  glUniform4fv(g_color, 1, glm::value_ptr(c));
  glDrawArrays(GL_TRIANGLES, 0, count);
}

void UiRenderer::draw(World& world, glm::ivec2 fb) {
  Storage<ComputedNode>* nodes = world.storage<ComputedNode>();
  if (nodes == nullptr || fb.x <= 0 || fb.y <= 0) return;
  std::vector<std::pair<std::uint32_t, Entity>> order;
  std::uint32_t max_index = 0;
  for (std::size_t slot = 0; slot < nodes->dense_size(); ++slot) {
    const Entity e = nodes->entity_at(slot);
    if (e.is_null()) continue;
    order.emplace_back(nodes->value_at(slot).stack_index, e);
    // The transform table is indexed by entity index, so it must reach the highest one in use.
    max_index = std::max(max_index, e.index);
  }
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  upload_atlas(world);

  // The shaders write sRGB values themselves; leaving the framebuffer conversion on would encode
  // them twice.
  const GLboolean srgb_was_on = glIsEnabled(GL_FRAMEBUFFER_SRGB);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // The source factor is GL_ONE because the shaders already multiplied colour by alpha.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, fb.x, fb.y);
  const BoxUniforms bu(box_program_);
  const glm::vec2 viewport(fb);

  // Parents come before children in paint order, so their transforms are ready.
  std::vector<glm::mat3> transforms(max_index + 1, glm::mat3(1.0f));
  for (const auto& [stack, e] : order) {
    const ComputedNode& cn = *world.get<ComputedNode>(e);
    const Entity parent = world.parent_of(e);
    // A parent without a ComputedNode has no table entry of its own, so the node starts from
    // identity.
    glm::mat3 m = !parent.is_null() && world.has<ComputedNode>(parent) ? transforms[parent.index]
                                                                       : glm::mat3(1.0f);
    if (const UiTransform* t = world.get<UiTransform>(e); t != nullptr && t->rotation != 0.0f) {
      // The node's own turn applies first, about its centre in unrotated layout pixels, and the
      // inherited transform follows.
      m = m * rotation_about(cn.center(), t->rotation);
    }
    // Stored before the visibility test so that children of a hidden or fully clipped node still
    // inherit its rotation.
    transforms[e.index] = m;
    if (!cn.visible || !set_scissor(cn.clip, fb)) continue;

    // Set again for each node because draw_text switches both the program and the vertex array.
    glUseProgram(box_program_);
    glBindVertexArray(quad_vao_);
    glUniform2fv(bu.viewport, 1, glm::value_ptr(viewport));
    glUniformMatrix3fv(bu.transform, 1, GL_FALSE, glm::value_ptr(m));
    draw_box_layers(world, e, cn, bu);
    draw_text(world, e, cn, m, viewport);
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  if (srgb_was_on == GL_TRUE) glEnable(GL_FRAMEBUFFER_SRGB);
  glBindVertexArray(0);
  glUseProgram(0);
}

void draw_ui_overlay(World& world, glm::uvec2 framebuffer_size) {
  UiRenderState& state = world.init_resource<UiRenderState>();
  if (state.failed || framebuffer_size.x == 0 || framebuffer_size.y == 0) return;
  if (!state.renderer) {
    std::string error;
    state.renderer = UiRenderer::create(&error);
    if (!state.renderer) {
      // Remembered so that later frames neither retry the build nor repeat the log message.
      state.failed = true;
      log::logger("eng::ui")->error("{}", error);
      return;
    }
  }
  state.renderer->draw(world, glm::ivec2(framebuffer_size));
}

void draw_ui(World& world) {
  const UiSurface* surface = world.resource<UiSurface>();
  // The negated tests also reject NaN. Sizes below one pixel are refused because the unsigned
  // conversion drops fractions: 800.7 becomes 800, but 0.6 would become 0.
  if (surface == nullptr || !(surface->physical_size.x >= 1.0f) ||
      !(surface->physical_size.y >= 1.0f))
    return;
  draw_ui_overlay(world, glm::uvec2(surface->physical_size));
}

void UiRenderPlugin::build(App& app) {
  app.init_resource<UiRenderState>();
  // Decided once, while building, so an OverlayPasses resource added later does not change the
  // route.
  if (OverlayPasses* overlays = app.world().resource_mut_quiet<OverlayPasses>()) {
    overlays->add(OverlayPass{"ui", UI_RENDER_ORDER, draw_ui_overlay});
  } else {
    app.add_systems(Last, system<draw_ui>());
  }
}

}  // namespace eng
