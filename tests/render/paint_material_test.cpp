// The paint material's data and the coverage upload: its timer, which texels it writes, the rows
// it marks for the GPU, and a splat on the real level.
#include "render/paint_material.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/core/time.hpp"
#include "paint/paint_grid.hpp"

namespace quillmere::render {
namespace {

constexpr std::uint32_t SIDE = 1024;

std::array<std::uint8_t, 4> texel(const eng::Image& image, std::uint32_t cell) {
  std::array<std::uint8_t, 4> out{};
  std::memcpy(out.data(), image.data.data() + 4 * std::size_t(cell), 4);
  return out;
}

TEST(PaintExtension, UniformsAreTheTeamsColoursAndParamsIn48Bytes) {
  const PaintExtension e = paint_extension(eng::Handle<eng::Image>{eng::AssetId{7}});
  const auto block = e.uniforms();
  static_assert(sizeof(block) == 48);
  float floats[12];
  std::memcpy(floats, &block, sizeof floats);
  const float expected[12] = {1.0f,     0.10702f, 0.00243f,      1.0f, 0.0f, 0.55201f,
                              0.65837f, 1.0f,     0.0009765625f, 0.9f, 0.2f, 0.0f};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(floats[i], expected[i], 2e-5f) << i;
  EXPECT_EQ(e.texture(), (eng::Handle<eng::Image>{eng::AssetId{7}}));
  EXPECT_EQ(PaintExtension::fragment_shader(), "shaders/paint.glsl");
}

TEST(CoverageImage, StartsUnpaintedAndIsUpdatableInPlace) {
  const eng::Image image = coverage_image();
  EXPECT_EQ(image.width, SIDE);
  EXPECT_EQ(image.height, SIDE);
  EXPECT_EQ(image.mip_levels, 1u);
  EXPECT_EQ(image.format, eng::ImageFormat::Rgba8Linear);
  EXPECT_TRUE(image.keep_cpu_copy);
  // No mip chain: the renderer writes dirty rectangles in place only into single-level images.
  EXPECT_FALSE(image.sampler.mipmaps);
  EXPECT_EQ(image.sampler.wrap_u, eng::ImageWrap::ClampToEdge);
  EXPECT_EQ(texel(image, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(texel(image, SIDE * SIDE - 1), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_TRUE(image.dirty_rects.empty());
}

TEST(CoverageCells, EachTexelTakesItsCellsValueAtTheWrite) {
  eng::Image image = coverage_image();
  std::vector<std::uint8_t> cells(std::size_t(SIDE) * SIDE, 0);
  cells[5] = 1;
  cells[6] = 2;
  cells[7] = 2;  // team 0 then team 1 before the upload: listed twice, written as teal
  const std::uint32_t changed[] = {5, 6, 7, 7, 8};
  image.data[4 * 8] = 255;  // a cell that went back to 0
  image.data[4 * 8 + 2] = 9;
  write_coverage_cells(image, cells, changed);
  EXPECT_EQ(texel(image, 5), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(texel(image, 6), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(texel(image, 7), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
  // Blue and alpha are never written.
  EXPECT_EQ(texel(image, 8), (std::array<std::uint8_t, 4>{0, 0, 9, 255}));
}

TEST(CoverageCells, OnlyTheRowsOfChangedCellsAreMarkedForUpload) {
  eng::Image image = coverage_image();
  std::vector<std::uint8_t> cells(std::size_t(SIDE) * SIDE, 1);
  const std::uint32_t changed[] = {10 * SIDE + 3, 11 * SIDE + 900, 12 * SIDE, 40 * SIDE + 5};
  write_coverage_cells(image, cells, changed);
  EXPECT_EQ(image.dirty_rects, (std::vector<eng::ImageRect>{{0, 10, SIDE, 3}, {0, 40, SIDE, 1}}));
}

TEST(CoverageCellsDeathTest, ACellOutsideTheAtlasStopsTheProgram) {
  eng::Image image = coverage_image();
  std::vector<std::uint8_t> cells(std::size_t(SIDE) * SIDE, 0);
  const std::uint32_t changed[] = {SIDE * SIDE};
  EXPECT_DEATH(write_coverage_cells(image, cells, changed), "out of range");
}

// The upload system over a small grid of real size, stepped with chosen frame deltas.
class CoverageUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{});
    eng::init_asset<eng::Image>(app_);
    paint::PaintGrid grid;
    grid.cells.assign(std::size_t(SIDE) * SIDE, 0);
    app_.insert_resource(std::move(grid));
    image_ = world().resource_mut<eng::Assets<eng::Image>>()->add(coverage_image());
    app_.insert_resource(PaintCoverage{image_, 0.0f});
    app_.add_systems(eng::Update, {eng::system<upload_paint_coverage>()});
  }
  eng::World& world() { return app_.world(); }
  void paint(std::uint32_t cell, std::uint8_t value) {
    paint::PaintGrid& grid = *world().resource_mut<paint::PaintGrid>();
    grid.cells[cell] = value;
    grid.changed.push_back(cell);
  }
  void frame(double seconds) {
    app_.insert_resource(eng::TimeUpdateStrategy::manual(seconds));
    app_.update();
  }
  std::uint8_t red(std::uint32_t cell) {
    return world().resource<eng::Assets<eng::Image>>()->get(image_)->data[4 * std::size_t(cell)];
  }
  float timer() { return world().resource<PaintCoverage>()->timer; }
  std::size_t waiting() { return world().resource<paint::PaintGrid>()->changed.size(); }

  eng::App app_;
  eng::Handle<eng::Image> image_;
};

TEST_F(CoverageUpload, TheFirstFrameWritesAndThenWaitsAThirtiethOfASecond) {
  paint(1, 1);
  frame(0.01);
  EXPECT_EQ(red(1), 255);
  EXPECT_EQ(waiting(), 0u);
  EXPECT_FLOAT_EQ(timer(), COVERAGE_UPLOAD_INTERVAL);

  // Less than 1/30 s after the upload: the batch waits in the grid's list.
  paint(2, 1);
  frame(0.02);
  EXPECT_EQ(red(2), 0);
  EXPECT_EQ(waiting(), 1u);
  paint(3, 1);
  frame(0.01);
  EXPECT_EQ(waiting(), 2u);
  // Once the deltas add up to 1/30 s both go in one upload.
  frame(0.01);
  EXPECT_EQ(red(2), 255);
  EXPECT_EQ(red(3), 255);
  EXPECT_EQ(waiting(), 0u);
}

TEST_F(CoverageUpload, AfterALongQuietTheNextChangeIsWrittenOnTheVeryNextFrame) {
  for (int i = 0; i < 30; ++i) frame(0.05);
  EXPECT_LT(timer(), -1.0f);  // keeps falling while nothing changes
  paint(9, 2);
  frame(0.001);
  EXPECT_EQ(world().resource<eng::Assets<eng::Image>>()->get(image_)->data[4 * 9 + 1], 255);
}

TEST_F(CoverageUpload, AMissingImageDropsTheTakenCells) {
  world().resource_mut<eng::Assets<eng::Image>>()->remove(image_);
  paint(4, 1);
  frame(0.01);
  EXPECT_EQ(waiting(), 0u);
  EXPECT_FLOAT_EQ(timer(), COVERAGE_UPLOAD_INTERVAL);
}

TEST(CoverageSplat, ASplatOnTheRealFloorMarksOnlyItsRows) {
  const arena::Arena arena = arena::build_arena_boxes();
  paint::PaintGrid grid = paint::paint_grid_new(arena);
  paint::PaintSplat splat;
  splat.x = 1000;
  splat.y = 0;
  splat.z = 1000;
  splat.radius = 100;
  splat.team = 1;
  splat.stamp = 16;
  ASSERT_GT(paint::paint_splat(grid, arena, splat), 0u);
  eng::Image image = coverage_image();
  write_coverage_cells(image, grid.cells, grid.changed);
  std::uint32_t first = SIDE, last = 0;
  for (std::uint32_t i : grid.changed) {
    first = std::min(first, i / SIDE);
    last = std::max(last, i / SIDE);
  }
  std::uint32_t rows = 0;
  for (const eng::ImageRect& r : image.dirty_rects) {
    EXPECT_GE(r.y, first);
    EXPECT_LE(r.y + r.height - 1, last);
    rows += r.height;
  }
  EXPECT_GT(rows, 0u);
  EXPECT_LE(rows, 24u);  // a 1 m splat touches a few 25 cm rows, not the 1024 of the image
  EXPECT_EQ(texel(image, grid.changed.front())[1], 255);
}

}  // namespace
}  // namespace quillmere::render
