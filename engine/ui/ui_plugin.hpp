// The UI plugin: resources, the layout pass in PostUpdate and pointer/touch
// interaction in PreUpdate. Drawing is added by UiRenderPlugin.
#pragma once

#include "eng/app/app.hpp"
#include "eng/app/schedule.hpp"

namespace eng {

// The layout pass; systems that move nodes for this frame run before it.
inline constexpr SystemSet UI_LAYOUT{"ui_layout"};
// Interaction states are written here; game systems reading them run after.
inline constexpr SystemSet UI_INTERACTION{"ui_interaction"};

class UiPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace eng
