// Worker thread pools: a FIFO task queue with futures, a chunked parallel loop, and the
// compute / async compute / I/O trio sized from the core count.
#pragma once

#include <cstddef>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

#include "eng/core/check.hpp"

namespace eng {

namespace detail {

struct PoolTask {
  virtual ~PoolTask() = default;
  virtual void run() = 0;
};

template <class F>
struct PoolTaskOf final : PoolTask {
  explicit PoolTaskOf(F&& f) : fn(std::move(f)) {}
  void run() override { fn(); }
  F fn;
};

struct PoolState;

}  // namespace detail

// A fixed set of worker threads taking tasks in FIFO order. Destroying the pool first runs every
// task still queued (so every future becomes ready), then joins the threads. A task that waits on
// another task of the same pool can deadlock when all workers wait; parallel_for does not, since
// the calling thread works through the chunks itself.
class TaskPool {
 public:
  explicit TaskPool(std::size_t threads);
  ~TaskPool();
  TaskPool(TaskPool&&) noexcept;
  TaskPool& operator=(TaskPool&&) noexcept;
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  std::size_t thread_count() const;

  // Queues `fn`; its result (or exception) arrives through the future.
  template <class F>
  auto spawn(F&& fn) -> std::future<std::invoke_result_t<std::decay_t<F>&>> {
    using R = std::invoke_result_t<std::decay_t<F>&>;
    std::packaged_task<R()> task(std::forward<F>(fn));
    std::future<R> future = task.get_future();
    push(std::make_unique<detail::PoolTaskOf<std::packaged_task<R()>>>(std::move(task)));
    return future;
  }

  // Calls fn(i) for every i in [begin, end), in chunks of `chunk` indices spread over the workers
  // and the calling thread; returns when every call is done. The first exception thrown by fn is
  // rethrown here after all chunks have finished.
  template <class F>
  void parallel_for(std::size_t begin, std::size_t end, std::size_t chunk, F&& fn) {
    auto range = [&fn](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to; ++i) fn(i);
    };
    run_chunked(begin, end, chunk, &range, [](void* ctx, std::size_t from, std::size_t to) {
      (*static_cast<decltype(range)*>(ctx))(from, to);
    });
  }

 private:
  using RangeFn = void (*)(void*, std::size_t, std::size_t);
  void push(std::unique_ptr<detail::PoolTask> task);
  void run_chunked(std::size_t begin, std::size_t end, std::size_t chunk, void* ctx, RangeFn call);

  std::unique_ptr<detail::PoolState> state_;
};

struct TaskPoolSizes {
  std::size_t compute = 1;
  std::size_t async_compute = 1;
  std::size_t io = 1;
  bool operator==(const TaskPoolSizes&) const = default;
};

// I/O and async compute get a quarter of the cores each (rounded down, at least 1, at most 4);
// compute gets the rest, at least 1. A core count of 0 (unknown) counts as 1.
TaskPoolSizes task_pool_sizes(std::size_t cores);

// The engine's three pools.
struct TaskPools {
  TaskPools();                            // sized from the machine's core count
  explicit TaskPools(std::size_t cores);  // sized as if the machine had `cores` cores
  explicit TaskPools(const TaskPoolSizes& sizes);

  TaskPool compute;
  TaskPool async_compute;
  TaskPool io;
};

}  // namespace eng
