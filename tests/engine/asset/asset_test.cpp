// Asset server and stores: handle identity, loads from a temporary assets folder, soft
// failures, modification events, and the WAV and image decoders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/asset/audio_clip.hpp"
#include "eng/asset/image.hpp"
#include "eng/asset/shader_source.hpp"
#include "stb_image_write.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Builds small files as byte vectors, feeds them to the decoders or writes them to a temporary
// assets folder, and checks the resulting assets, load states and events. The put helpers append
// little-endian fields, from which wav() assembles a complete file. The loading tests share a
// fixture that owns an App whose asset root is a folder of its own. A load returns its handle at
// once; settle() then runs frames until the server is idle. Frames should go through step() or
// settle(), which collect image events before they expire.
void put_u16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first: 0x12345678 becomes 78 56 34 12.
void put_u32(Bytes& b, std::uint32_t v) {
  put_u16(b, v & 0xFFFF);
  put_u16(b, v >> 16);
}
void put_tag(Bytes& b, const char* tag) {
  // Copies exactly four characters, so shorter tags need their padding written out, as in "fmt "
  // with its space.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A RIFF WAVE file; `data_size` may claim more than `data` holds.
Bytes wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
          const Bytes& data, std::optional<std::uint32_t> data_size = std::nullopt) {
  Bytes b;
  put_tag(b, "RIFF");
  // The overall size stays 0, and files built this way must still decode, so the decoder may not
  // rely on this field.
  put_u32(b, 0);
  put_tag(b, "WAVE");
  put_tag(b, "LIST");  // an unrelated odd-sized chunk first: padding must be skipped
  // The size says 3 but four bytes follow: the last is the pad byte that brings the next chunk to
  // an even offset, and it is not counted.
  put_u32(b, 3);
  for (std::uint8_t v : {1, 2, 3, 0}) b.push_back(v);
  put_tag(b, "fmt ");
  // Length of the fields up to the data tag: 2 + 2 + 4 + 4 + 2 + 2 bytes.
  put_u32(b, 16);
  put_u16(b, format);
  put_u16(b, channels);
  put_u32(b, rate);
  // Bytes per second, for example 22050 * 1 * 16 / 8 = 44100.
  put_u32(b, rate * channels * bits / 8);
  // Bytes per frame over all channels: 4 for 16-bit stereo.
  put_u16(b, channels * bits / 8);
  put_u16(b, bits);
  put_tag(b, "data");
  put_u32(b, data_size.value_or(static_cast<std::uint32_t>(data.size())));
  for (std::uint8_t v : data) b.push_back(v);
  return b;
}

Bytes truncated(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

Bytes pcm16(const std::vector<std::int16_t>& samples) {
  Bytes b;
  // The cast keeps the bit pattern, so -2 is stored as FE FF.
  for (std::int16_t s : samples) put_u16(b, static_cast<std::uint16_t>(s));
  return b;
}

TEST(WavDecoder, FormatsAndBrokenFiles) {
  float half = 0.5f;
  Bytes f32(4);
  // Copies the float's bytes in host order, which matches the file's order on a little-endian
  // machine.
  std::memcpy(f32.data(), &half, 4);
  struct Case {
    const char* name;
    Bytes file;
    std::optional<std::vector<std::int16_t>> samples;  // absent: must fail
    std::uint16_t channels = 1;
  };
  // Expected values come from scaling to 16 bits. Unsigned 8-bit samples are centred on 128, so 0
  // gives -128 * 256 = -32768 and 255 gives 127 * 256 = 32512. The 24-bit value 0x123400 keeps its
  // upper 16 bits, and 0.5 * 32768 = 16384. The header-only file is cut at 20 bytes, right after
  // the LIST chunk's header and before any format chunk.
  const Case cases[] = {
      {"pcm16 mono", wav(1, 1, 22050, 16, pcm16({1, -2, 32767})),
       std::vector<std::int16_t>{1, -2, 32767}},
      {"pcm8 stereo", wav(1, 2, 8000, 8, {128, 0, 255, 128}),
       std::vector<std::int16_t>{0, -32768, 32512, 0}, 2},
      {"pcm24", wav(1, 1, 8000, 24, {0x00, 0x34, 0x12}), std::vector<std::int16_t>{0x1234}},
      {"float32", wav(3, 1, 8000, 32, f32), std::vector<std::int16_t>{16384}},
      {"data longer than file", wav(1, 1, 8000, 16, pcm16({5, 6}), 1000),
       std::vector<std::int16_t>{5, 6}},
      {"odd trailing byte", wav(1, 1, 8000, 16, {1, 0, 9}), std::vector<std::int16_t>{1}},
      {"three channels", wav(1, 3, 8000, 16, pcm16({1, 2, 3})), std::nullopt},
      {"12-bit", wav(1, 1, 8000, 12, pcm16({1})), std::nullopt},
      {"rate 0", wav(1, 1, 0, 16, pcm16({1})), std::nullopt},
      {"not riff", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, std::nullopt},
      {"empty", Bytes{}, std::nullopt},
      {"header only", truncated(wav(1, 1, 8000, 16, {}), 20), std::nullopt},
  };
  for (const Case& c : cases) {
    const eng::WavDecodeResult r = eng::decode_wav(c.file);
    // A refused file must give no clip and also say why.
    if (!c.samples) {
      EXPECT_FALSE(r.clip.has_value()) << c.name;
      EXPECT_FALSE(r.error.empty()) << c.name;
      continue;
    }
    // Stops the test here, because the checks below dereference the clip.
    ASSERT_TRUE(r.clip.has_value()) << c.name << ": " << r.error;
    EXPECT_EQ(r.clip->samples, *c.samples) << c.name;
    EXPECT_EQ(r.clip->channels, c.channels) << c.name;
  }
}

TEST(ImageType, FromPixelsChecksTheSize) {
  // Four bytes per pixel: 2 * 1 * 4 = 8 fits, and 7 is one byte short.
  EXPECT_TRUE(eng::Image::from_pixels(2, 1, eng::ImageFormat::Rgba8Linear, Bytes(8)).has_value());
  EXPECT_FALSE(eng::Image::from_pixels(2, 1, eng::ImageFormat::Rgba8Linear, Bytes(7)).has_value());
  EXPECT_TRUE(
      eng::Image::from_pixels(1, 1, eng::ImageFormat::Rgba16Float, Bytes(8 * 6), 6).has_value());
  // A zero width is refused even though the empty buffer matches its zero bytes.
  EXPECT_FALSE(eng::Image::from_pixels(0, 1, eng::ImageFormat::Rgba8Srgb, Bytes{}).has_value());
  // The product of these three sizes does not fit in 64 bits, so byte_size has to report failure
  // rather than a wrapped number.
  EXPECT_FALSE(
      eng::Image::byte_size(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, eng::ImageFormat::Rgba16Float));
  EXPECT_FALSE(eng::decode_image(Bytes{1, 2, 3}).image.has_value());
}

TEST(AssetPaths, NormalisedPathsNameOneAsset) {
  EXPECT_EQ(eng::normalize_asset_path("./a/b/../c.png"), "a/c.png");
  EXPECT_EQ(eng::normalize_asset_path("a\\c.png"), "a/c.png");
  EXPECT_EQ(eng::normalize_asset_path("a//c.png"), "a/c.png");
}

// GoogleTest makes a new fixture object for each test, so the app, the folder and the collected
// events all start fresh.
class AssetLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    root = fs::temp_directory_path() /
           ("eng_asset_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Opening a file for writing does not create its folder, so textures must exist before a test
    // writes into it.
    fs::create_directories(root / "textures");
    eng::AssetSettings settings;
    settings.root = root;
    app.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{settings});
  }
  void TearDown() override { fs::remove_all(root); }

  void write(const std::string& name, const Bytes& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // load can ask for it.
    std::ofstream(root / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  const eng::AssetServer& server() { return *app.world().resource<eng::AssetServer>(); }
  // Frames until every load has been stored (loads run on the I/O pool).
  void settle() {
    // Gives up after 2000 frames, each followed by a sleep of at least 1 ms, so a load that never
    // ends fails the test instead of hanging it.
    for (int i = 0; i < 2000 && !server().is_idle(); ++i) {
      step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more frame picks up events still to be delivered after the last load, and runs even when
    // the server was idle from the start.
    step();
    // A fatal assertion in a helper leaves only the helper; the calling test goes on.
    ASSERT_TRUE(server().is_idle());
  }
  // One frame; its image events are kept (messages expire after two frames).
  void step() {
    app.update();
    const auto& messages = *app.world().resource<eng::Messages<eng::AssetEvent<eng::Image>>>();
    // Reads from the cursor onward and then moves it past the newest message, so each event is
    // kept once although it stays readable for two frames.
    messages.for_each_from(image_cursor, [&](const auto& e) { image_events.push_back(e); });
    image_cursor = messages.next_id();
  }
  template <class T>
  std::vector<eng::AssetEvent<T>> events() {
    // Only image events are collected, so this compiles only for eng::Image.
    return image_events;
  }

  std::vector<eng::AssetEvent<eng::Image>> image_events;
  // Id of the first image message not yet collected.
  std::uint64_t image_cursor = 0;

  fs::path root;
  eng::App app;
};

TEST_F(AssetLoading, SamePathSameHandle) {
  const auto a = server().load<eng::Image>("textures/a.png");
  // Both spellings normalise to textures/a.png. The handles are equal at once, with no frame run
  // and no such file written.
  EXPECT_EQ(server().load<eng::Image>("./textures/x/../a.png"), a);
  EXPECT_NE(server().load<eng::Image>("textures/b.png"), a);
  // Another type under the same path is another asset.
  EXPECT_NE(server().load<eng::ShaderSource>("textures/a.png").id, a.id);
  // Runtime assets never take a loaded asset's id.
  auto& images = *app.world().resource_mut<eng::Assets<eng::Image>>();
  EXPECT_NE(images.add(eng::Image::filled(1, 1, 0, 0, 0, 255)).id, a.id);
}

TEST_F(AssetLoading, PngWavAndShaderLoadAndSendAdded) {
  const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 128};
  // The last argument is the row stride: 2 pixels of 4 bytes.
  ASSERT_NE(stbi_write_png((root / "textures/two.png").string().c_str(), 2, 1, 4, pixels, 8), 0);
  write("beep.wav", wav(1, 2, 44100, 16, pcm16({1, 2, 3, 4})));
  write("paint.wgsl", Bytes{'f', 'n'});

  const auto image = server().load<eng::Image>("textures/two.png");
  const auto clip = server().load<eng::AudioClip>("beep.wav");
  const auto shader = server().load<eng::ShaderSource>("paint.wgsl");
  // The handles exist already, but the stores are read only after the loads have been stored.
  settle();

  const eng::Image* img = app.world().resource<eng::Assets<eng::Image>>()->get(image);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width, 2u);
  EXPECT_EQ(img->format, eng::ImageFormat::Rgba8Srgb);
  EXPECT_EQ(img->data, Bytes(pixels, pixels + 8));
  const eng::AudioClip* sound = app.world().resource<eng::Assets<eng::AudioClip>>()->get(clip);
  ASSERT_NE(sound, nullptr);
  // Four samples in two channels make two frames.
  EXPECT_EQ(sound->frames(), 2u);
  EXPECT_EQ(sound->sample_rate, 44100u);
  const eng::ShaderSource* src =
      app.world().resource<eng::Assets<eng::ShaderSource>>()->get(shader);
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->language, eng::ShaderLanguage::Wgsl);
  EXPECT_EQ(src->text, "fn");
  EXPECT_EQ(server().load_state(image), eng::LoadState::Loaded);
  EXPECT_EQ(events<eng::Image>(),
            (std::vector<eng::AssetEvent<eng::Image>>{{eng::AssetEventKind::Added, image}}));
}

TEST_F(AssetLoading, MissingBrokenAndUnknownFilesFailSoftly) {
  // Starts like a PNG and then breaks off, so this load fails on its content and not on a missing
  // file.
  write("textures/broken.png", Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
  write("notes.txt", Bytes{'x'});
  const auto missing = server().load<eng::Image>("textures/missing.png");
  const auto broken = server().load<eng::Image>("textures/broken.png");
  const auto unknown = server().load<eng::Image>("notes.txt");
  settle();
  for (const auto h : {missing, broken, unknown}) {
    EXPECT_EQ(server().load_state(h), eng::LoadState::Failed);
    EXPECT_FALSE(app.world().resource<eng::Assets<eng::Image>>()->contains(h));
  }
  const auto seen = events<eng::Image>();
  // One event per handle and no Added among them. The order is not checked, since the loads run on
  // a pool.
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& e : seen) EXPECT_EQ(e.kind, eng::AssetEventKind::LoadFailed);
  // Asking again gives the same failed handle without another read.
  EXPECT_EQ(server().load<eng::Image>("textures/missing.png"), missing);
  // No frame has run since the repeated request, so a second read would still show up as pending
  // work here.
  EXPECT_TRUE(server().is_idle());
}

TEST_F(AssetLoading, GetMutMarksModifiedOncePerFrameAndRemoveIsReported) {
  auto& images = *app.world().resource_mut<eng::Assets<eng::Image>>();
  const auto h = images.add(eng::Image::filled(1, 1, 1, 2, 3, 4));
  // Delivers Added in a frame of its own, apart from the modification that follows.
  step();
  images.get_mut(h)->data[0] = 9;
  // A second mutable access in the same frame must not produce a second Modified event.
  images.get_mut(h);
  EXPECT_NE(images.get(h), nullptr);  // plain reads are not modifications
  step();
  images.remove(h);
  step();
  using E = eng::AssetEvent<eng::Image>;
  EXPECT_EQ(events<eng::Image>(), (std::vector<E>{{eng::AssetEventKind::Added, h},
                                                  {eng::AssetEventKind::Modified, h},
                                                  {eng::AssetEventKind::Removed, h}}));
}

TEST_F(AssetLoading, LaterAreasAddLoaders) {
  struct Scene {
    std::size_t bytes = 0;
  };
  // Registered after the plugins were added, for a type local to this test. The loader only counts
  // the bytes it is given, so five zero bytes serve as a valid file.
  eng::register_asset_loader<Scene>(app, {"glb"}, [](const eng::LoadContext& ctx) {
    return eng::LoadResult<Scene>::ok(Scene{ctx.bytes.size()});
  });
  write("arena.glb", Bytes(5));
  const auto h = server().load<Scene>("arena.glb");
  settle();
  ASSERT_NE(app.world().resource<eng::Assets<Scene>>()->get(h), nullptr);
  EXPECT_EQ(app.world().resource<eng::Assets<Scene>>()->get(h)->bytes, 5u);
}

}  // namespace
