// Counts the UI nodes' components written since the counter last ran, so a test can pin that a
// refresher leaves the nodes unmarked on a frame where nothing it shows has changed.
#pragma once

#include <cstddef>

#include "eng/app/system_param.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/style.hpp"
#include "eng/ui/text.hpp"

namespace quillmere::testing {

struct NodeWrites {
  std::size_t count = 0;
};

// Registered after the systems under test.
inline void count_node_writes(eng::Query<eng::Changed<eng::Style>> styles,
                              eng::Query<eng::Changed<eng::Visibility>> visibilities,
                              eng::Query<eng::Changed<eng::BackgroundColor>> backgrounds,
                              eng::Query<eng::Changed<eng::BorderColor>> borders,
                              eng::Query<eng::Changed<eng::BorderRadius>> radii,
                              eng::Query<eng::Changed<eng::Text>> texts,
                              eng::Query<eng::Changed<eng::TextColor>> text_colours,
                              eng::ResMut<NodeWrites> writes) {
  writes->count = styles.count() + visibilities.count() + backgrounds.count() + borders.count() +
                  radii.count() + texts.count() + text_colours.count();
}

}  // namespace quillmere::testing
