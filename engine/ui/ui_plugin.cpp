// Registration of the UI resources and systems.
#include "eng/ui/ui_plugin.hpp"

#include "eng/app/schedule_label.hpp"
#include "eng/input/input_plugin.hpp"
#include "eng/ui/font.hpp"
#include "eng/ui/interaction_systems.hpp"
#include "eng/ui/layout_pass.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/surface_sync.hpp"

namespace eng {

// Registers the UI's shared resources and schedules its systems. In PreUpdate the surface is
// synced after input and interaction follows it, so pointer handling sees this frame's input and
// surface. Layout runs in PostUpdate.
void UiPlugin::build(App& app) {
  app.init_resource<UiScale>();
  app.init_resource<UiSurface>();
  app.init_resource<UiLayoutCache>();
  // Inserted only when absent, so a FontStore placed in the world before this plugin stays in use.
  if (!app.world().has_resource<FontStore>()) app.insert_resource(FontStore{});
  app.init_resource<UiPressLatch>();
  app.add_systems(PreUpdate,
                  {system<sync_ui_surface>().after(INPUT_UPDATE), system<update_ui_interactions>()
                                                                      .in_set(UI_INTERACTION)
                                                                      .after(INPUT_UPDATE)
                                                                      .after<sync_ui_surface>()});
  app.add_systems(PostUpdate, system<update_ui_layout>().in_set(UI_LAYOUT));
}

}  // namespace eng
