// Deferred structural changes. A system records commands; they are applied
// in the order recorded at the sync point right after the system. A spawned
// entity's id is known at once; its components arrive at the sync point.
#pragma once

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "eng/ecs/entity.hpp"
#include "eng/ecs/world.hpp"

namespace eng {

// One deferred change; move-only so bundles may hold move-only components.
class Command {
 public:
  template <class F>
  Command(F fn) : impl_(std::make_unique<Impl<F>>(std::move(fn))) {}  // NOLINT: implicit by design
  void operator()(World& world) { impl_->call(world); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void call(World& world) = 0;
  };
  template <class F>
  struct Impl final : Base {
    explicit Impl(F f) : fn(std::move(f)) {}
    void call(World& world) override { fn(world); }
    F fn;
  };
  std::unique_ptr<Base> impl_;
};

class CommandQueue {
 public:
  void push(Command command) { commands_.push_back(std::move(command)); }
  // Applies and clears. Commands pushed while applying run in the same pass.
  void apply(World& world) {
    for (std::size_t i = 0; i < commands_.size(); ++i) {
      auto command = std::move(commands_[i]);
      command(world);
    }
    commands_.clear();
  }
  bool is_empty() const { return commands_.empty(); }

 private:
  std::vector<Command> commands_;
};

class Commands;

// Commands about one entity.
class EntityCommands {
 public:
  EntityCommands(Commands& commands, Entity entity) : commands_(commands), entity_(entity) {}
  Entity id() const { return entity_; }
  template <class... Cs>
  EntityCommands& insert(Cs&&... components);
  template <class T>
  EntityCommands& remove();
  EntityCommands& add_child(Entity child);
  EntityCommands& set_parent(Entity parent);
  void despawn();

 private:
  Commands& commands_;
  Entity entity_;
};

class Commands {
 public:
  Commands(World& world, CommandQueue& queue) : world_(world), queue_(queue) {}

  template <class... Cs>
  Entity spawn(Cs&&... components) {
    const Entity e = world_.spawn();
    if constexpr (sizeof...(Cs) > 0) {
      push([e, bundle = std::make_tuple(std::forward<Cs>(components)...)](World& w) mutable {
        std::apply([&](auto&... c) { (w.insert(e, std::move(c)), ...); }, bundle);
      });
    }
    return e;
  }
  // spawn() that also makes the new entity a child of parent.
  template <class... Cs>
  Entity spawn_child(Entity parent, Cs&&... components) {
    const Entity e = spawn(std::forward<Cs>(components)...);
    push([parent, e](World& w) { w.add_child(parent, e); });
    return e;
  }
  EntityCommands entity(Entity e) { return EntityCommands(*this, e); }
  void despawn(Entity e) {
    push([e](World& w) { w.despawn(e); });
  }
  template <class T>
  void insert_resource(T value) {
    push([v = std::move(value)](World& w) mutable { w.insert_resource(std::move(v)); });
  }
  template <class T>
  void remove_resource() {
    push([](World& w) { w.remove_resource<T>(); });
  }
  template <class E>
  void trigger(Entity target, E event) {
    push([target, ev = std::move(event)](World& w) { w.trigger(target, ev); });
  }
  void push(Command command) { queue_.push(std::move(command)); }

 private:
  World& world_;
  CommandQueue& queue_;
};

template <class... Cs>
EntityCommands& EntityCommands::insert(Cs&&... components) {
  commands_.push(
      [e = entity_, bundle = std::make_tuple(std::forward<Cs>(components)...)](World& w) mutable {
        std::apply([&](auto&... c) { (w.insert(e, std::move(c)), ...); }, bundle);
      });
  return *this;
}

template <class T>
EntityCommands& EntityCommands::remove() {
  commands_.push([e = entity_](World& w) { w.remove<T>(e); });
  return *this;
}

inline EntityCommands& EntityCommands::add_child(Entity child) {
  commands_.push([e = entity_, child](World& w) { w.add_child(e, child); });
  return *this;
}

inline EntityCommands& EntityCommands::set_parent(Entity parent) {
  commands_.push([e = entity_, parent](World& w) { w.add_child(parent, e); });
  return *this;
}

inline void EntityCommands::despawn() { commands_.despawn(entity_); }

}  // namespace eng
