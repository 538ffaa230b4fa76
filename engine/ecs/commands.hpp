// Deferred structural changes. A system records commands; they are applied
// in the order recorded at the sync point right after the system. A spawned
// entity's id is known at once; its components arrive at the sync point.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "eng/ecs/entity.hpp"
#include "eng/ecs/world.hpp"

namespace eng {

// One deferred change; move-only so bundles may hold move-only components. Closures up to
// INLINE_BYTES live inside the command, so the common commands (despawn, a small spawn, a
// projectile's spawn of 152 bytes) allocate nothing once the queue has room; larger ones go to
// the heap.
class Command {
 public:
  static constexpr std::size_t INLINE_BYTES = 160;

  template <class F>
  Command(F fn) {  // NOLINT: implicit by design
    if constexpr (fits_inline<F>()) {
      ::new (static_cast<void*>(storage_)) F(std::move(fn));
      ops_ = &INLINE_OPS<F>;
    } else {
      heap_ = new Boxed<F>{std::move(fn)};
      ops_ = &HEAP_OPS<F>;
    }
  }
  Command(Command&& other) noexcept { take(other); }
  Command& operator=(Command&& other) noexcept {
    if (this != &other) {
      reset();
      take(other);
    }
    return *this;
  }
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  ~Command() { reset(); }

  void operator()(World& world) { ops_->call(*this, world); }

 private:
  struct Ops {
    void (*call)(Command& self, World& world);
    // Takes the closure of `from` into `to`, whose own is gone; leaves `from` with nothing.
    void (*move)(Command& to, Command& from) noexcept;
    void (*destroy)(Command& self) noexcept;
  };
  template <class F>
  struct Boxed {
    F fn;
  };

  template <class F>
  static constexpr bool fits_inline() {
    return sizeof(F) <= INLINE_BYTES && alignof(F) <= alignof(std::max_align_t) &&
           std::is_nothrow_move_constructible_v<F>;
  }
  template <class F>
  F& inline_fn() {
    return *std::launder(reinterpret_cast<F*>(storage_));
  }

  template <class F>
  static const Ops INLINE_OPS;
  template <class F>
  static const Ops HEAP_OPS;

  void reset() noexcept {
    if (ops_ != nullptr) ops_->destroy(*this);
    ops_ = nullptr;
  }
  // From a command with nothing (moved from) this takes nothing.
  void take(Command& other) noexcept {
    ops_ = other.ops_;
    if (ops_ != nullptr) ops_->move(*this, other);
    other.ops_ = nullptr;
  }

  const Ops* ops_ = nullptr;
  union {
    alignas(std::max_align_t) unsigned char storage_[INLINE_BYTES];
    void* heap_;
  };
};

template <class F>
const Command::Ops Command::INLINE_OPS{
    [](Command& self, World& world) { self.inline_fn<F>()(world); },
    [](Command& to, Command& from) noexcept {
      ::new (static_cast<void*>(to.storage_)) F(std::move(from.inline_fn<F>()));
      from.inline_fn<F>().~F();
    },
    [](Command& self) noexcept { self.inline_fn<F>().~F(); },
};
template <class F>
const Command::Ops Command::HEAP_OPS{
    [](Command& self, World& world) { static_cast<Boxed<F>*>(self.heap_)->fn(world); },
    [](Command& to, Command& from) noexcept {
      to.heap_ = from.heap_;
      from.heap_ = nullptr;
    },
    [](Command& self) noexcept { delete static_cast<Boxed<F>*>(self.heap_); },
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
