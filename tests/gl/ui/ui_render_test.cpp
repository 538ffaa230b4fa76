// The UI pass drawn offscreen: shaders compile, and a small screen of boxes,
// borders, a gradient, an image, text, a clip and a rotation puts the right
// colours in the right places.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>

#include "eng/ui/interaction.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "eng/ui/ui_plugin.hpp"
#include "eng/ui/ui_renderer.hpp"

namespace eng {
namespace {

// Draws into a texture-backed framebuffer of W by H pixels, with a hidden SDL window there only to
// carry the GL 3.3 core context. The fixture makes window, context and framebuffer anew for each
// test and takes them down in reverse. The screen test builds a node tree in an App, updates it
// once for the layout, and hands the world to UiRenderer. Then read_back must run before pixel or
// save_ppm, because both work from the copy in pixels_ and not from the GPU.
constexpr int W = 320;
constexpr int H = 200;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UiGl : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test body but still runs TearDown, which is why the members
  // start out null.
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // SDL applies the context attributes when the window and context are created, so they must be
    // set first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window_ = SDL_CreateWindow("ui", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    // The null pointer allocates storage without filling it, so a test has to clear before it
    // draws.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  }
  void TearDown() override {
    // The GL names can only be deleted while their context lives, and the context goes before its
    // window.
    if (context_ != nullptr) {
      glDeleteFramebuffers(1, &fbo_);
      glDeleteTextures(1, &color_);
      SDL_GL_DeleteContext(context_);
    }
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  // Top-left origin.
  glm::ivec3 pixel(int x, int y) const {
    // glReadPixels stores the bottom row first, so y is flipped: pixel (5, 5) lies in row 194 and
    // starts at byte (194 * 320 + 5) * 4 = 248340.
    const std::size_t i =
        (static_cast<std::size_t>(H - 1 - y) * W + static_cast<std::size_t>(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  // Reads whichever framebuffer is bound. A row is 320 * 4 = 1280 bytes, a multiple of the default
  // pack alignment of 4, so no padding comes between rows.
  void read_back() {
    pixels_.resize(static_cast<std::size_t>(W) * H * 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  }
  // Binary PPM wants the top row first and three bytes a pixel, so alpha is dropped.
  void save_ppm(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << W << " " << H << "\n255\n";
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const glm::ivec3 p = pixel(x, y);
        out.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
      }
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GLuint fbo_ = 0, color_ = 0;
  std::vector<std::uint8_t> pixels_;
};

TEST_F(UiGl, ShadersCompile) {
  std::string error;
  std::optional<UiRenderer> r = UiRenderer::create(&error);
  ASSERT_TRUE(r.has_value()) << error;
  r->release();
}

// Absolute placement keeps siblings from pushing one another, so the pixel positions checked later
// follow from these numbers alone.
Style placed(float left, float top, float w, float h) {
  Style s;
  s.position_type = PositionType::Absolute;
  s.left = px(left);
  s.top = px(top);
  s.width = px(w);
  s.height = px(h);
  return s;
}

void expect_near(glm::ivec3 got, glm::ivec3 want, const char* what, int tolerance = 12) {
  EXPECT_LE(std::abs(got.r - want.r), tolerance) << what << " r " << got.r << " vs " << want.r;
  EXPECT_LE(std::abs(got.g - want.g), tolerance) << what << " g " << got.g << " vs " << want.g;
  EXPECT_LE(std::abs(got.b - want.b), tolerance) << what << " b " << got.b << " vs " << want.b;
}

TEST_F(UiGl, TestScreenHasTheRightColoursInTheRightPlaces) {
  App app;
  app.add_plugin(UiPlugin{});
  World& w = app.world();
  w.insert_resource(UiSurface{{W, H}, 1.0f});
  ASSERT_TRUE(w.resource_mut<FontStore>()->set_default(
      read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")));

  const Entity root = w.spawn(placed(0, 0, W, H), BackgroundColor{Color::srgb(0.0f, 0.0f, 0.2f)});
  const auto child = [&](Entity parent, auto&&... components) {
    const Entity e = w.spawn(std::forward<decltype(components)>(components)...);
    w.add_child(parent, e);
    return e;
  };
  Style bordered = placed(10, 10, 100, 60);
  bordered.border = UiRect::all(px(4));
  child(root, bordered, BackgroundColor{Color::srgb(1, 0, 0)},
        BorderColor::all(Color::srgb(0, 1, 0)), BorderRadius::all(px(10)));
  child(root, placed(150, 10, 80, 80),
        BackgroundGradient{
            {RadialGradient{{{Color::srgb(1, 1, 1), 0.0f}, {Color::srgb(0, 0, 0), 100.0f}}}}});
  // Texels run from the top row down: red, green, then blue, white. Each covers 20 px of the 40 px
  // node, and the checks sample 8 and 32 px in, outside the zone where filtering could mix
  // neighbours.
  auto image = std::make_shared<UiImage>(
      UiImage{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, 1});
  child(root, placed(250, 10, 40, 40), ImageNode{image});
  Style label = placed(10, 100, 200, 60);
  child(root, label, Text{"\xE2\x97\x86\xC3\x97"}, TextFont{FontId{}, 48.0f}, TextColor{WHITE});
  // The clip spans x 150 to 190, while its child would reach 250; x = 200 must therefore show the
  // backdrop.
  Style clip = placed(150, 120, 40, 40);
  clip.overflow = Overflow::Clip;
  const Entity clipper = child(root, clip);
  Style wide = placed(0, 0, 100, 40);
  child(clipper, wide, BackgroundColor{Color::srgb(1, 1, 0)});
  // The bar's centre is (260, 170). A quarter turn about it makes the bar cover x 255 to 265 and y
  // 140 to 200, which leaves (235, 170) empty.
  child(root, placed(230, 165, 60, 10), BackgroundColor{Color::srgb(0, 1, 1)},
        UiTransform{std::numbers::pi_v<float> / 2.0f});
  child(root, placed(250, 120, 30, 30), BackgroundColor{Color::srgb(1, 0, 1)}, Visibility::Hidden);
  app.update();

  std::string error;
  std::optional<UiRenderer> r = UiRenderer::create(&error);
  ASSERT_TRUE(r.has_value()) << error;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  r->draw(w, {W, H});
  read_back();
  save_ppm(::testing::TempDir() + "ui_test_screen.ppm");
  r->release();

  const glm::ivec3 backdrop{0, 0, 51};  // sRGB 0.2 as a byte
  expect_near(pixel(5, 5), backdrop, "root background", 16);
  expect_near(pixel(60, 40), {255, 0, 0}, "box fill");
  expect_near(pixel(12, 40), {0, 255, 0}, "left border");
  // About 12 px from the corner circle's centre at (20, 20), so outside its radius of 10.
  expect_near(pixel(11, 11), backdrop, "rounded corner cut away", 16);
  expect_near(pixel(190, 50), {255, 255, 255}, "gradient centre", 24);
  EXPECT_LT(pixel(151, 11).r, 60) << "gradient corner is dark";
  expect_near(pixel(258, 18), {255, 0, 0}, "image top-left");
  expect_near(pixel(282, 18), {0, 255, 0}, "image top-right");
  expect_near(pixel(258, 42), {0, 0, 255}, "image bottom-left");
  expect_near(pixel(282, 42), {255, 255, 255}, "image bottom-right");
  expect_near(pixel(160, 130), {255, 255, 0}, "clipped child inside");
  expect_near(pixel(200, 130), backdrop, "clipped child outside", 16);
  expect_near(pixel(260, 145), {0, 255, 255}, "rotated bar above its centre");
  expect_near(pixel(235, 170), backdrop, "rotated bar's old ends", 16);
  expect_near(pixel(265, 135), backdrop, "hidden box", 16);

  // Both glyphs leave bright pixels in their halves of the label.
  int left = 0, right = 0;
  // The backdrop has no green, so a value above 200 counts only pixels well covered by white text.
  // Column 45 divides the two glyphs.
  for (int y = 100; y < 160; ++y) {
    for (int x = 10; x < 110; ++x) {
      if (pixel(x, y).g > 200) ++(x < 45 ? left : right);
    }
  }
  EXPECT_GT(left, 100) << "diamond";
  EXPECT_GT(right, 50) << "multiplication sign";
}

}  // namespace
}  // namespace eng
