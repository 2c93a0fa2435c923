// The weighted cache (bounds, second-chance eviction, too-heavy entries),
// the default sharding and the joined loads of get_or_load.
#include "v1/common/cache/weighted_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "v1/common/cache/get_or_load.h"

namespace v1::common::cache {
namespace {

TEST(WeightedCache, KeepsWithinCapacityAndGivesUsedEntriesASecondChance) {
  WeightedCache<int, std::string> cache(CacheSizing{"t", 300, 3, 1});
  EXPECT_TRUE(cache.insert(1, "one", 100));
  EXPECT_TRUE(cache.insert(2, "two", 100));
  EXPECT_TRUE(cache.insert(3, "three", 100));
  EXPECT_EQ(cache.get(1), "one");  // used: survives the next eviction
  EXPECT_TRUE(cache.insert(4, "four", 100));
  EXPECT_EQ(cache.get(1), "one");
  EXPECT_FALSE(cache.get(2));
  EXPECT_EQ(cache.size(), 3u);
  // Replacing an entry replaces its weight too.
  EXPECT_TRUE(cache.insert(4, "FOUR", 50));
  EXPECT_EQ(cache.get(4), "FOUR");
  EXPECT_EQ(cache.size(), 3u);
}

TEST(WeightedCache, EntryHeavierThanItsShardIsNotStoredAndEvictsNothing) {
  WeightedCache<int, int> cache(CacheSizing{"t", 400, 8, 2});
  EXPECT_EQ(cache.sizing().max_entry_weight(), 200u);
  EXPECT_TRUE(cache.insert(1, 1, 200));
  EXPECT_FALSE(cache.insert(2, 2, 201));
  EXPECT_FALSE(cache.get(2));
  EXPECT_EQ(cache.get(1), 1);
  EXPECT_TRUE(cache.remove_if(1, [](int v) { return v == 1; }));
  EXPECT_FALSE(cache.remove(1));
}

TEST(CacheSizing, DefaultShardsArePowersOfTwoBoundedByEntriesAndProcessors) {
  EXPECT_EQ(default_shards(0), 1u);
  EXPECT_EQ(default_shards(511), 1u);
  EXPECT_EQ(default_shards(512), 2u);
  EXPECT_EQ(default_shards(3 * 256), 2u);
  const unsigned cpus = std::thread::hardware_concurrency();
  const std::uint32_t many = default_shards(1u << 30);
  EXPECT_EQ(many & (many - 1), 0u);
  EXPECT_LE(many, cpus == 0 ? 4u : 4u * cpus);
  EXPECT_GT(2u * many, cpus == 0 ? 4u : 4u * cpus);
  EXPECT_EQ(CacheSizing::make("x", 2048, 4320).estimated_entries, 1u);
}

using Loaded = std::expected<std::optional<int>, std::string>;

// Waits until `n` callers wait on `key`.
void wait_for_waiters(LoadGate<int, int>& gate, int key, std::size_t n) {
  for (;;) {
    {
      std::lock_guard lock(gate.mutex);
      auto it = gate.pending.find(key);
      if (it != gate.pending.end() && it->second->waiting.size() == n) return;
    }
    std::this_thread::yield();
  }
}

TEST(GetOrLoad, ConcurrentMissesLoadOnceAndShareTheRecord) {
  LoadGate<int, int> gate;
  WeightedCache<int, int> cache(CacheSizing{"t", 1000, 10, 1});
  std::atomic<int> loads{0};
  std::atomic<bool> release{false};
  auto loader = [&]() -> Loaded {
    ++loads;
    while (!release) std::this_thread::yield();
    return std::optional<int>(42);
  };
  Loaded first, second;
  std::thread a([&] { first = get_or_load(gate, cache, 7, loader, [](int) { return 10; }); });
  for (;;) {
    std::lock_guard lock(gate.mutex);
    if (gate.pending.count(7)) break;
  }
  std::thread b([&] { second = get_or_load(gate, cache, 7, loader, [](int) { return 10; }); });
  wait_for_waiters(gate, 7, 1);
  release = true;
  a.join();
  b.join();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(first, Loaded(std::optional<int>(42)));
  EXPECT_EQ(second, Loaded(std::optional<int>(42)));
  EXPECT_EQ(cache.get(7), 42);
  EXPECT_TRUE(gate.pending.empty());
}

TEST(GetOrLoad, FailedLoadGoesToItsCallerOnlyAndTheLastWaiterLoads) {
  LoadGate<int, int> gate;
  WeightedCache<int, int> cache(CacheSizing{"t", 1000, 10, 1});
  std::atomic<bool> release{false};
  std::atomic<int> loads{0};
  Loaded first, second, third;
  std::thread a([&] {
    first = get_or_load(
        gate, cache, 3,
        [&]() -> Loaded {
          ++loads;
          while (!release) std::this_thread::yield();
          return std::unexpected(std::string("store down"));
        },
        [](int) { return 1; });
  });
  for (;;) {
    std::lock_guard lock(gate.mutex);
    if (gate.pending.count(3)) break;
  }
  std::atomic<int> second_loads{0}, third_loads{0};
  std::thread b([&] {
    second = get_or_load(
        gate, cache, 3, [&]() -> Loaded { ++second_loads; return std::optional<int>(2); }, [](int) { return 1; });
  });
  wait_for_waiters(gate, 3, 1);
  std::thread c([&] {
    third = get_or_load(
        gate, cache, 3, [&]() -> Loaded { ++third_loads; return std::optional<int>(3); }, [](int) { return 1; });
  });
  wait_for_waiters(gate, 3, 2);
  release = true;
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(first, Loaded(std::unexpected(std::string("store down"))));
  // The caller that began waiting last took the load over; the other got
  // its record.
  EXPECT_EQ(third_loads, 1);
  EXPECT_EQ(second_loads, 0);
  EXPECT_EQ(second, Loaded(std::optional<int>(3)));
  EXPECT_EQ(third, Loaded(std::optional<int>(3)));
}

TEST(GetOrLoad, LoaderLeavingByExceptionPassesTheKeyOn) {
  LoadGate<int, int> gate;
  WeightedCache<int, int> cache(CacheSizing{"t", 1000, 10, 1});
  std::atomic<bool> release{false};
  bool thrown = false;
  Loaded second;
  std::thread a([&] {
    try {
      get_or_load(
          gate, cache, 5,
          [&]() -> Loaded {
            while (!release) std::this_thread::yield();
            throw std::runtime_error("task stopped");
          },
          [](int) { return 1; });
    } catch (const std::runtime_error&) {
      thrown = true;
    }
  });
  for (;;) {
    std::lock_guard lock(gate.mutex);
    if (gate.pending.count(5)) break;
  }
  std::thread b([&] {
    second = get_or_load(gate, cache, 5, []() -> Loaded { return std::optional<int>(6); }, [](int) { return 1; });
  });
  wait_for_waiters(gate, 5, 1);
  release = true;
  a.join();
  b.join();
  EXPECT_TRUE(thrown);
  EXPECT_EQ(second, Loaded(std::optional<int>(6)));
  EXPECT_EQ(cache.get(5), 6);
}

TEST(GetOrLoad, NothingIsNotRemembered) {
  LoadGate<int, int> gate;
  WeightedCache<int, int> cache(CacheSizing{"t", 1000, 10, 1});
  int loads = 0;
  auto none = [&]() -> Loaded {
    ++loads;
    return std::optional<int>();
  };
  EXPECT_EQ(get_or_load(gate, cache, 1, none, [](int) { return 1; }), Loaded(std::optional<int>()));
  EXPECT_EQ(get_or_load(gate, cache, 1, none, [](int) { return 1; }), Loaded(std::optional<int>()));
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(gate.pending.empty());
}

}  // namespace
}  // namespace v1::common::cache
