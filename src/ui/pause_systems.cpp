// The pause flag's reset.
#include "ui/pause_systems.hpp"

namespace quillmere::ui {

void reset_paused(eng::Res<LaunchOptions> options, eng::ResMut<Paused> paused) {
  paused->value = options->paused;
}

}  // namespace quillmere::ui
