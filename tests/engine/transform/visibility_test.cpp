// Computed visibility down a hierarchy: Hidden hides an Inherited subtree,
// Visible overrides a hidden ancestor, and the flag is marked changed only
// when it flips.
#include "eng/transform/visibility.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "eng/app/app.hpp"
#include "eng/ecs/storage.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/transform/transform.hpp"

namespace {

// The nearest explicit Hidden or Visible, starting at the entity itself and going up, decides the
// result. With none on the path the entity is shown.
TEST(VisibilityPropagation, OwnSettingsResolveDownTheTree) {
  using V = eng::Visibility;
  struct Case {
    const char* name;
    // An empty optional means the component is not inserted at all, which the table expects to act
    // the same as an explicit Inherited.
    std::optional<V> root, child, grandchild;
    bool root_shown, child_shown, grandchild_shown;
  };
  // In "visible under hidden" the root resolves to false, the child's own Visible turns it back to
  // true, and the unset grandchild follows the child, not the root.
  const Case cases[] = {
      {"nothing set", {}, {}, {}, true, true, true},
      {"hidden root", V::Hidden, {}, V::Inherited, false, false, false},
      {"hidden middle", {}, V::Hidden, {}, true, false, false},
      {"visible under hidden", V::Hidden, V::Visible, {}, false, true, true},
      {"hidden leaf", V::Visible, V::Inherited, V::Hidden, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh app per case keeps one case's Visibility components from leaking into the next.
    eng::App app;
    app.add_plugin(eng::TransformPlugin{});
    eng::World& w = app.world();
    const eng::Entity root = w.spawn(eng::Transform{});
    const eng::Entity child = w.spawn(eng::Transform{});
    const eng::Entity grandchild = w.spawn(eng::Transform{});
    w.add_child(root, child);
    w.add_child(child, grandchild);
    if (c.root) w.insert(root, *c.root);
    if (c.child) w.insert(child, *c.child);
    if (c.grandchild) w.insert(grandchild, *c.grandchild);
    app.update();
    // The entities were spawned without an InheritedVisibility, and the result is dereferenced
    // unchecked, so the flag has to exist by the end of the single update above.
    EXPECT_EQ(w.get<eng::InheritedVisibility>(root)->visible, c.root_shown);
    EXPECT_EQ(w.get<eng::InheritedVisibility>(child)->visible, c.child_shown);
    EXPECT_EQ(w.get<eng::InheritedVisibility>(grandchild)->visible, c.grandchild_shown);
  }
}

// Neither the storage pointer nor the slot is checked, so call this only after an update has given
// the entity its flag.
eng::Tick changed_at(eng::World& w, eng::Entity e) {
  const eng::Storage<eng::InheritedVisibility>* s = w.storage<eng::InheritedVisibility>();
  return s->changed_at(s->slot_of(e));
}

TEST(VisibilityPropagation, TheFlagIsMarkedChangedOnlyWhenItFlips) {
  eng::App app;
  app.add_plugin(eng::TransformPlugin{});
  eng::World& w = app.world();
  // The root gets an explicit Visibility so that the later get_mut has a component to write to.
  const eng::Entity root = w.spawn(eng::Transform{}, eng::Visibility::Inherited);
  const eng::Entity child = w.spawn(eng::Transform{});
  w.add_child(root, child);
  app.update();
  app.update();
  // The baseline is taken after two updates, so ticks from the initial setup do not count as a
  // flip. The idle third update must then leave it alone.
  const eng::Tick settled = changed_at(w, child);
  app.update();
  EXPECT_EQ(changed_at(w, child), settled);
  *w.get_mut<eng::Visibility>(root) = eng::Visibility::Hidden;
  app.update();
  EXPECT_FALSE(w.get<eng::InheritedVisibility>(child)->visible);
  // The write went to the root, yet the child's tick must advance, and within that same update.
  EXPECT_GT(changed_at(w, child), settled);
}

}  // namespace
