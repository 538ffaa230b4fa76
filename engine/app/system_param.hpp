// System parameters. A system is a plain function; each parameter type says
// what it reads or writes, and this file turns the parameter into a value
// fetched from the world before each run.
//
//   Res<T> / ResMut<T>          a resource (stops with a message if missing)
//   Option<Res<T>> / Option<ResMut<T>>   a resource that may be missing
//   Query<...>                  entities and components (see query.hpp)
//   Commands                    deferred changes, applied after the system
//   Local<T>                    state kept by this system between runs
//   MessageReader<T> / MessageWriter<T>
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "eng/core/check.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/messages.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/ecs/query.hpp"
#include "eng/ecs/type_key.hpp"
#include "eng/ecs/world.hpp"

namespace eng {

// What one system reads and writes, collected from its parameters so that a
// scheduler can tell which systems may run side by side.
struct SystemAccess {
  struct Entry {
    TypeKey type;
    bool writes;
  };
  std::vector<Entry> resources;
  std::vector<Entry> components;
  bool exclusive = false;  // takes the whole world
};

struct SystemMeta {
  std::string_view name;
  ChangeWindow window;
};

// Read access to a resource.
template <class T>
class Res {
 public:
  Res(const T* value, const ResourceTicks* ticks, ChangeWindow window)
      : value_(value), ticks_(ticks), window_(window) {}
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_; }
  const T& get() const { return *value_; }
  bool is_added() const { return window_.is_new(ticks_->added); }
  bool is_changed() const { return window_.is_new(ticks_->changed); }

 private:
  const T* value_;
  const ResourceTicks* ticks_;
  ChangeWindow window_;
};

// Write access to a resource. Dereferencing marks it changed; read() does not,
// and set_if_changed marks only when the value differs, so a system that only
// sometimes writes marks it only when it does.
template <class T>
class ResMut {
 public:
  ResMut(T* value, ResourceTicks* ticks, ChangeWindow window)
      : value_(value), ticks_(ticks), window_(window) {}
  T& operator*() {
    mark();
    return *value_;
  }
  T* operator->() {
    mark();
    return value_;
  }
  const T& read() const { return *value_; }
  // Writes value only when it differs from the current one; true when it wrote.
  bool set_if_changed(T value) {
    if (!detail::assign_if_different(*value_, std::move(value))) return false;
    mark();
    return true;
  }
  bool is_added() const { return window_.is_new(ticks_->added); }
  bool is_changed() const { return window_.is_new(ticks_->changed); }

 private:
  void mark() { ticks_->changed = window_.this_run; }
  T* value_;
  ResourceTicks* ticks_;
  ChangeWindow window_;
};

template <class T>
struct Option<Res<T>> {
  std::optional<Res<T>> inner;
  explicit operator bool() const { return inner.has_value(); }
  const T& operator*() const { return **inner; }
  const T* operator->() const { return inner->operator->(); }
  const Res<T>& res() const { return *inner; }
};

template <class T>
struct Option<ResMut<T>> {
  std::optional<ResMut<T>> inner;
  explicit operator bool() const { return inner.has_value(); }
  T& operator*() { return **inner; }
  T* operator->() { return inner->operator->(); }
  ResMut<T>& res() { return *inner; }
};

// Per-system state, default-constructed before the first run.
template <class T>
class Local {
 public:
  explicit Local(T& value) : value_(&value) {}
  T& operator*() { return *value_; }
  T* operator->() { return value_; }

 private:
  T* value_;
};

template <class T>
class MessageWriter {
 public:
  explicit MessageWriter(Messages<T>& messages) : messages_(&messages) {}
  void write(T message) { messages_->write(std::move(message)); }

 private:
  Messages<T>* messages_;
};

template <class T>
class MessageReader {
 public:
  MessageReader(const Messages<T>& messages, std::uint64_t& cursor)
      : messages_(&messages), cursor_(&cursor) {}
  // Calls fn for each message this system has not seen yet.
  template <class F>
  void read(F&& fn) {
    messages_->for_each_from(*cursor_, fn);
    *cursor_ = messages_->next_id();
  }
  // The unseen messages, copied (for small messages and tests).
  std::vector<T> drain() {
    std::vector<T> out;
    read([&](const T& m) { out.push_back(m); });
    return out;
  }
  bool is_empty() const {
    bool any = false;
    messages_->for_each_from(*cursor_, [&](const T&) { any = true; });
    return !any;
  }

 private:
  const Messages<T>* messages_;
  std::uint64_t* cursor_;
};

namespace detail {

// A resource's slot number in the world the system runs in, asked once at its first run so later
// runs index the slot instead of hashing the type.
struct ResourceSlotCache {
  const World* world = nullptr;
  std::uint32_t index = 0;
};

template <class T>
T* cached_resource(World& world, ResourceSlotCache& cache) {
  if (cache.world != &world) cache = {&world, world.resource_index<T>()};
  return world.resource_at<T>(cache.index);
}

template <class T>
T& require_resource(World& world, ResourceSlotCache& cache, std::string_view system) {
  T* value = cached_resource<T>(world, cache);
  if (value == nullptr) {
    const std::string message = std::string("system ") + std::string(system) +
                                " needs the missing resource " + std::string(type_name<T>());
    CHECK(false, message.c_str());
  }
  return *value;
}

struct NoState {};

template <class P>
struct ParamTraits;

template <class T>
struct ParamTraits<Res<T>> {
  using State = ResourceSlotCache;
  static void access(SystemAccess& a) { a.resources.push_back({type_key<T>(), false}); }
  static Res<T> fetch(World& w, State& slot, const SystemMeta& m) {
    const T& value = require_resource<T>(w, slot, m.name);
    return Res<T>(&value, w.resource_ticks_at(slot.index), m.window);
  }
  static void apply(World&, State&) {}
};

template <class T>
struct ParamTraits<ResMut<T>> {
  using State = ResourceSlotCache;
  static void access(SystemAccess& a) { a.resources.push_back({type_key<T>(), true}); }
  static ResMut<T> fetch(World& w, State& slot, const SystemMeta& m) {
    T& value = require_resource<T>(w, slot, m.name);
    return ResMut<T>(&value, w.resource_ticks_at(slot.index), m.window);
  }
  static void apply(World&, State&) {}
};

template <class T>
struct ParamTraits<Option<Res<T>>> {
  using State = ResourceSlotCache;
  static void access(SystemAccess& a) { a.resources.push_back({type_key<T>(), false}); }
  static Option<Res<T>> fetch(World& w, State& slot, const SystemMeta& m) {
    const T* value = cached_resource<T>(w, slot);
    if (value == nullptr) return {};
    return {Res<T>(value, w.resource_ticks_at(slot.index), m.window)};
  }
  static void apply(World&, State&) {}
};

template <class T>
struct ParamTraits<Option<ResMut<T>>> {
  using State = ResourceSlotCache;
  static void access(SystemAccess& a) { a.resources.push_back({type_key<T>(), true}); }
  static Option<ResMut<T>> fetch(World& w, State& slot, const SystemMeta& m) {
    T* value = cached_resource<T>(w, slot);
    if (value == nullptr) return {};
    return {ResMut<T>(value, w.resource_ticks_at(slot.index), m.window)};
  }
  static void apply(World&, State&) {}
};

template <class... Terms>
struct ParamTraits<Query<Terms...>> {
  using State = NoState;
  static void access(SystemAccess& a) {
    (a.components.push_back({type_key<typename TermTraits<Terms>::Component>(),
                             TermTraits<Terms>::is_data && TermTraits<Terms>::writes}),
     ...);
  }
  static Query<Terms...> fetch(World& w, State&, const SystemMeta& m) {
    return Query<Terms...>(w, m.window);
  }
  static void apply(World&, State&) {}
};

template <>
struct ParamTraits<Commands> {
  using State = CommandQueue;
  static void access(SystemAccess&) {}
  static Commands fetch(World& w, State& queue, const SystemMeta&) { return Commands(w, queue); }
  static void apply(World& w, State& queue) { queue.apply(w); }
};

template <class T>
struct ParamTraits<Local<T>> {
  using State = T;
  static void access(SystemAccess&) {}
  static Local<T> fetch(World&, State& value, const SystemMeta&) { return Local<T>(value); }
  static void apply(World&, State&) {}
};

template <class T>
struct ParamTraits<MessageWriter<T>> {
  using State = ResourceSlotCache;
  static void access(SystemAccess& a) { a.resources.push_back({type_key<Messages<T>>(), true}); }
  static MessageWriter<T> fetch(World& w, State& slot, const SystemMeta& m) {
    return MessageWriter<T>(require_resource<Messages<T>>(w, slot, m.name));
  }
  static void apply(World&, State&) {}
};

template <class T>
struct ParamTraits<MessageReader<T>> {
  struct State {
    std::uint64_t cursor = 0;  // id of the next unseen message
    ResourceSlotCache slot;
  };
  static void access(SystemAccess& a) { a.resources.push_back({type_key<Messages<T>>(), false}); }
  static MessageReader<T> fetch(World& w, State& state, const SystemMeta& m) {
    return MessageReader<T>(require_resource<Messages<T>>(w, state.slot, m.name), state.cursor);
  }
  static void apply(World&, State&) {}
};

}  // namespace detail
}  // namespace eng
