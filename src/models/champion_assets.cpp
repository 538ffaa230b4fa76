// Loading the champion's files and binding its clips to the blend graph as they arrive.
#include "models/champion_assets.hpp"

#include <string>

#include "eng/core/check.hpp"

namespace quillmere::models {
namespace {

// The scene loader's label of a clip within its file.
std::string clip_label(std::size_t clip) {
  // Each motion file is read for its animation 0 alone, while the champion file holds a run of
  // clips numbered as in the table. With ten file clips, clip 3 becomes "Animation3" and clip 12
  // becomes "Animation0".
  const std::size_t in_file = clip < CHAMPION_FILE_CLIPS ? clip : 0;
  return "Animation" + std::to_string(in_file);
}

}  // namespace

eng::AnimationNodeIndex clip_node(const ChampionAssets& assets, std::uint8_t clip) {
  CHECK(clip < assets.clip_nodes.size(), "a clip number within the clip table");
  return assets.clip_nodes[clip];
}

eng::AnimationGraph champion_clip_graph(std::array<eng::AnimationNodeIndex, CLIP_COUNT>& nodes) {
  eng::AnimationGraph graph;
  // The leaves start without a clip, but their indices are final: link_champion_clips later fills
  // the same nodes in place.
  for (eng::AnimationNodeIndex& node : nodes) node = graph.add_blend(1.0f, graph.root());
  return graph;
}

void load_champion_assets(eng::Commands commands, eng::Res<eng::AssetServer> server,
                          eng::ResMut<eng::Assets<eng::AnimationGraph>> graphs) {
  ChampionAssets assets;
  assets.champion_scene = server->load<eng::Scene>(CHAMPION_MODEL_FILE);
  for (std::size_t clip = 0; clip < CLIP_COUNT; ++clip) {
    // The champion file's clips share one handle. Later clips count from the start of
    // MOTION_CLIPS, so clip 12 takes entry 12 - 10 = 2.
    assets.clip_files[clip] =
        clip < CHAMPION_FILE_CLIPS
            ? assets.champion_scene
            : server->load<eng::Scene>(motion_file(MOTION_CLIPS[clip - CHAMPION_FILE_CLIPS]));
  }
  // Building the graph also fills clip_nodes, so this has to come before assets is moved into the
  // resource.
  assets.animation_graph = graphs->add(champion_clip_graph(assets.clip_nodes));
  CHECK(assets.animation_graph.is_valid(), "the champion's animation graph is stored");
  for (std::size_t m = 0; m < WEAPON_MODELS.size(); ++m) {
    assets.weapon_scenes[m] = server->load<eng::Scene>(weapon_file(WEAPON_MODELS[m]));
  }
  commands.insert_resource(std::move(assets));
}

void link_champion_clips(eng::Res<ChampionAssets> assets, eng::Res<eng::Assets<eng::Scene>> scenes,
                         eng::ResMut<eng::Assets<eng::AnimationGraph>> graphs) {
  const eng::AnimationGraph* graph = graphs.read().get(assets->animation_graph);
  if (graph == nullptr) return;
  for (std::size_t clip = 0; clip < CLIP_COUNT; ++clip) {
    if (graph->nodes[assets->clip_nodes[clip]].clip) continue;
    const eng::Scene* file = scenes->get(assets->clip_files[clip]);
    // A file that is not stored and registered yet is simply tried again on the next run, and the
    // other clips go on.
    if (file == nullptr || !file->registered) continue;
    const auto handle = file->animation(clip_label(clip));
    if (!handle) continue;
    // Only a leaf that gets its clip marks the graph changed.
    graphs->get_mut(assets->animation_graph)->nodes[assets->clip_nodes[clip]].clip = *handle;
    // Looked up again after the mutable access, so the next pass does not lean on the older
    // pointer.
    graph = graphs.read().get(assets->animation_graph);
  }
}

}  // namespace quillmere::models
