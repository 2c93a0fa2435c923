#include "v1/common/storage/change_id.h"

#include <atomic>

namespace v1::common::storage {
namespace {

std::atomic<std::uint32_t> g_node_id{1};
std::atomic<std::uint64_t> g_sequence{0};

}  // namespace

std::uint32_t node_id() { return g_node_id.load(std::memory_order_relaxed); }

bool set_node_id(std::uint32_t id) {
  if (id > 511) return false;
  g_node_id.store(id, std::memory_order_relaxed);
  return true;
}

std::uint64_t change_id_at(std::chrono::system_clock::time_point now, std::uint64_t sequence, std::uint32_t node) {
  const auto since_epoch = now.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
  if (seconds.count() < std::int64_t(kChangeIdEpochSeconds)) return 0;
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count();
  const std::uint64_t millis =
      (std::uint64_t(seconds.count()) - kChangeIdEpochSeconds) * 1000 + std::uint64_t(nanos) / 1000000;
  return millis << 21 | (sequence & 0xFFF) << 9 | (node & 0x1FF);
}

std::uint64_t make_change_id() {
  const std::uint64_t sequence = g_sequence.fetch_add(1, std::memory_order_relaxed);
  return change_id_at(std::chrono::system_clock::now(), sequence, node_id());
}

}  // namespace v1::common::storage
