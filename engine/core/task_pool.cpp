// Worker threads, the task queue and the chunked parallel loop behind TaskPool.
#include "eng/core/task_pool.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

namespace detail {

// Runs queued tasks on worker threads and splits index loops into chunks. Tasks pass through one
// mutex-guarded queue to whichever worker is free, while a chunked loop shares a counter from
// which the caller and its helper tasks claim chunks. Workers refer to the heap-allocated state,
// not to the pool object, so moving a pool leaves its running threads undisturbed.
struct PoolState {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::unique_ptr<PoolTask>> queue;
  bool stopping = false;
  std::vector<std::thread> threads;
};

}  // namespace detail

namespace {

void worker_loop(detail::PoolState& state) {
  for (;;) {
    std::unique_ptr<detail::PoolTask> task;
    {
      std::unique_lock lock(state.mutex);
      state.wake.wait(lock, [&state] { return state.stopping || !state.queue.empty(); });
      if (state.queue.empty()) return;  // stopping and drained
      task = std::move(state.queue.front());
      state.queue.pop_front();
    }
    // Runs with the lock released, so the task can push more work and other workers can take
    // theirs.
    task->run();
  }
}

// Shared by the caller of parallel_for and its helper tasks. Helpers may run after the call has
// returned; by then every chunk is taken, so they never touch `ctx`.
struct ChunkedRun {
  void* ctx = nullptr;
  void (*call)(void*, std::size_t, std::size_t) = nullptr;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t chunk = 1;
  std::size_t chunks = 0;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::mutex error_mutex;
  std::exception_ptr error;
};

void run_chunks(ChunkedRun& run) {
  for (;;) {
    // Each fetch_add hands out a different index, so no two threads run the same chunk; the
    // counter passes `chunks` as threads make their last, failed claim.
    const std::size_t index = run.next.fetch_add(1);
    if (index >= run.chunks) return;
    const std::size_t from = run.begin + index * run.chunk;
    const std::size_t to = from + std::min(run.chunk, run.end - from);
    try {
      run.call(run.ctx, from, to);
    } catch (...) {
      std::lock_guard lock(run.error_mutex);
      if (!run.error) run.error = std::current_exception();
    }
    // A chunk that threw is counted too, or the caller would wait forever; only the last chunk to
    // finish wakes it.
    if (run.done.fetch_add(1) + 1 == run.chunks) run.done.notify_all();
  }
}

}  // namespace

TaskPool::TaskPool(std::size_t threads) : state_(std::make_unique<detail::PoolState>()) {
  CHECK(threads >= 1, "a task pool needs at least one thread");
  state_->threads.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    state_->threads.emplace_back(worker_loop, std::ref(*state_));
  }
}

TaskPool::~TaskPool() {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_all();
  for (std::thread& thread : state_->threads) thread.join();
}

TaskPool::TaskPool(TaskPool&&) noexcept = default;

TaskPool& TaskPool::operator=(TaskPool&& other) noexcept {
  if (this != &other) {
    // `old` takes the current state, and its destructor at the end of this block drains that queue
    // and joins those workers.
    TaskPool old(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

std::size_t TaskPool::thread_count() const { return state_ ? state_->threads.size() : 0; }

void TaskPool::push(std::unique_ptr<detail::PoolTask> task) {
  CHECK(state_ != nullptr, "spawn on a moved-from task pool");
  {
    std::lock_guard lock(state_->mutex);
    state_->queue.push_back(std::move(task));
  }
  state_->wake.notify_one();
}

void TaskPool::run_chunked(std::size_t begin, std::size_t end, std::size_t chunk, void* ctx,
                           RangeFn call) {
  CHECK(chunk >= 1, "parallel_for needs a chunk of at least one index");
  if (begin >= end) return;
  auto run = std::make_shared<ChunkedRun>();
  run->ctx = ctx;
  run->call = call;
  run->begin = begin;
  run->end = end;
  run->chunk = chunk;
  // Rounds up without a sum that could overflow: 0 to 10 in chunks of 4 gives 9 / 4 + 1 = 3, the
  // last covering just 8 and 9.
  run->chunks = (end - begin - 1) / chunk + 1;
  // The caller takes chunks as well, so one helper fewer than chunks is enough; on a moved-from
  // pool it runs them all.
  const std::size_t helpers = std::min(run->chunks - 1, thread_count());
  auto helper = [run] { run_chunks(*run); };
  for (std::size_t i = 0; i < helpers; ++i) {
    push(std::make_unique<detail::PoolTaskOf<decltype(helper)>>(decltype(helper)(helper)));
  }
  run_chunks(*run);
  for (std::size_t done = run->done.load(); done < run->chunks; done = run->done.load()) {
    run->done.wait(done);
  }
  if (run->error) std::rethrow_exception(run->error);
}

TaskPoolSizes task_pool_sizes(std::size_t cores) {
  cores = std::max<std::size_t>(cores, 1);
  const std::size_t quarter = std::clamp<std::size_t>(cores / 4, 1, 4);
  // With 16 cores the quarter is 4 and compute gets 8; with 2 cores the quarter is 1, nothing is
  // left over, and compute still gets 1.
  const std::size_t rest = cores > 2 * quarter ? cores - 2 * quarter : 1;
  return TaskPoolSizes{rest, quarter, quarter};
}

TaskPools::TaskPools() : TaskPools(static_cast<std::size_t>(std::thread::hardware_concurrency())) {}

TaskPools::TaskPools(std::size_t cores) : TaskPools(task_pool_sizes(cores)) {}

TaskPools::TaskPools(const TaskPoolSizes& sizes)
    : compute(sizes.compute), async_compute(sizes.async_compute), io(sizes.io) {}

}  // namespace eng
