// Futures, the parallel loop, pool sizing and shutdown of the worker task pools.
#include "eng/core/task_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

TEST(TaskPool, FuturesCarryResultsAndExceptions) {
  eng::TaskPool pool(3);
  std::vector<std::future<int>> futures;
  for (int i = 0; i < 100; ++i) futures.push_back(pool.spawn([i] { return i * i; }));
  // get() waits for its own task, so results match their index whatever order the three workers
  // finish in.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(futures[static_cast<std::size_t>(i)].get(), i * i);

  // The exception is kept in the future and thrown again by get() on the calling thread.
  std::future<void> failing = pool.spawn([] { throw std::runtime_error("boom"); });
  EXPECT_THROW(failing.get(), std::runtime_error);
  EXPECT_EQ(pool.spawn([] { return 7; }).get(), 7);  // the worker survived the exception
}

TEST(TaskPool, OneWorkerRunsTasksInFifoOrder) {
  eng::TaskPool pool(1);
  std::vector<int> order;
  std::vector<std::future<void>> futures;
  // The tasks append without a lock, which is sound only because a single worker runs them one
  // after another. Waiting on the futures below makes the vector ready to read here.
  for (int i = 0; i < 20; ++i) futures.push_back(pool.spawn([&order, i] { order.push_back(i); }));
  for (auto& f : futures) f.get();
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
}

TEST(TaskPool, ParallelForVisitsEveryIndexOnce) {
  struct Case {
    std::size_t threads, begin, end, chunk;
  };
  // The cases include uneven division (10007 by 13 leaves a last chunk of 10), a chunk larger than
  // the range, and the empty range [3, 3).
  const Case cases[] = {
      {4, 0, 10007, 13}, {4, 5, 6, 1},    {4, 0, 100, 1000}, {1, 0, 999, 7},
      {8, 3, 3, 4},      {2, 10, 20, 10}, {3, 0, 64, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.threads << " threads [" << c.begin << ", " << c.end << ") by " << c.chunk);
    eng::TaskPool pool(c.threads);
    // One slot past the end, so that a visit to index c.end shows up as a wrong count instead of a
    // write outside the vector.
    std::vector<std::atomic<int>> hits(c.end + 1);
    pool.parallel_for(c.begin, c.end, c.chunk, [&hits](std::size_t i) { hits[i].fetch_add(1); });
    for (std::size_t i = 0; i < hits.size(); ++i) {
      EXPECT_EQ(hits[i].load(), (i >= c.begin && i < c.end) ? 1 : 0) << "index " << i;
    }
  }
}

TEST(TaskPool, ParallelForFromInsideATaskAndWithABusyPool) {
  eng::TaskPool pool(2);
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::future<void> blocker = pool.spawn([gate] { gate.wait(); });
  // One worker is blocked; the loop still finishes with the caller's help.
  std::atomic<int> sum{0};
  // The blocker holds one worker and this task the other, so no worker is free for the 100 chunks.
  // The thread calling parallel_for has to run them itself; if it only waited for helpers,
  // nested.get() would hang.
  std::future<void> nested = pool.spawn([&pool, &sum] {
    pool.parallel_for(0, 1000, 10, [&sum](std::size_t i) { sum += static_cast<int>(i); });
  });
  nested.get();
  EXPECT_EQ(sum.load(), 999 * 1000 / 2);
  // Must come before blocker.get(), which would otherwise wait forever on the closed gate.
  release.set_value();
  blocker.get();
}

TEST(TaskPool, ParallelForRethrowsAfterAllChunks) {
  eng::TaskPool pool(3);
  std::atomic<int> calls{0};
  EXPECT_THROW(pool.parallel_for(0, 100, 5,
                                 [&calls](std::size_t i) {
                                   // Counted before the throw, so the chunk 40 to 44 adds three
                                   // calls and skips 43 and 44, leaving 98.
                                   calls.fetch_add(1);
                                   if (i == 42) throw std::logic_error("bad index");
                                 }),
               std::logic_error);
  // The chunk holding 42 stops at it; every other chunk ran in full.
  EXPECT_EQ(calls.load(), 100 - 2);
}

TEST(TaskPool, DestructionRunsEveryQueuedTask) {
  std::atomic<int> ran{0};
  std::vector<std::future<void>> futures;
  {
    // The single worker waits at the gate while the 50 tasks are queued behind it. Leaving the
    // block destroys the pool, which has to run them all before it returns; ran and futures are
    // declared outside so that they outlive it.
    eng::TaskPool pool(1);
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    futures.push_back(pool.spawn([gate] { gate.wait(); }));
    for (int i = 0; i < 50; ++i) futures.push_back(pool.spawn([&ran] { ran.fetch_add(1); }));
    release.set_value();
  }
  EXPECT_EQ(ran.load(), 50);
  for (auto& f : futures) {
    // A zero wait only polls, so a task dropped without a result would fail here instead of
    // blocking.
    EXPECT_EQ(f.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  }
}

TEST(TaskPools, SizesFollowTheCoreCount) {
  struct Case {
    std::size_t cores;
    eng::TaskPoolSizes sizes;  // compute, async compute, io
  };
  // In these rows each pool has at least one thread, even with 0 cores. From 4 cores up the three
  // sizes add up to the core count, as in 15 = 9 + 3 + 3, and the two smaller pools have 4 threads
  // at 32 cores.
  const Case cases[] = {
      {0, {1, 1, 1}}, {1, {1, 1, 1}}, {2, {1, 1, 1}},  {3, {1, 1, 1}},
      {4, {2, 1, 1}}, {8, {4, 2, 2}}, {15, {9, 3, 3}}, {32, {24, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cores);
    const eng::TaskPoolSizes sizes = eng::task_pool_sizes(c.cores);
    EXPECT_EQ(sizes.compute, c.sizes.compute);
    EXPECT_EQ(sizes.async_compute, c.sizes.async_compute);
    EXPECT_EQ(sizes.io, c.sizes.io);
  }
  eng::TaskPools pools(8);
  EXPECT_EQ(pools.compute.thread_count(), 4u);
  EXPECT_EQ(pools.async_compute.thread_count(), 2u);
  EXPECT_EQ(pools.io.thread_count(), 2u);
  EXPECT_EQ(pools.io.spawn([] { return 3; }).get(), 3);
}

TEST(TaskPool, MovedPoolKeepsWorking) {
  eng::TaskPool first(2);
  eng::TaskPool second(std::move(first));
  EXPECT_EQ(second.thread_count(), 2u);
  EXPECT_EQ(second.spawn([] { return 5; }).get(), 5);
  // Assigning a new pool to the moved-from object must make it usable again.
  first = eng::TaskPool(1);
  EXPECT_EQ(first.spawn([] { return 6; }).get(), 6);
}

}  // namespace
