// A version 1 store over an SQLite target whose back end counts the chunks
// it writes, for tests of how operations cut their batches.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <utility>

#include "support/v1_forwarding_backend.h"
#include "target_v1/sqlite_target.h"

namespace target_v1::test_support {

// Passes every call to the SQLite back end and counts the chunks written.
class CountingBackend final : public support::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  v1::store::Result<void> write(const v1::store::BatchChunk& chunk, v1::store::AssignedIds& ids) override {
    ++writes;
    return ForwardingBackend::write(chunk, ids);
  }
  std::atomic<int> writes{0};
};

inline std::pair<v1::store::Store, std::shared_ptr<CountingBackend>> counting_store(const std::filesystem::path& path) {
  auto inner = store_with_tables(path);
  auto counting = std::make_shared<CountingBackend>(inner.backend());
  return {v1::store::Store(counting), counting};
}

}  // namespace target_v1::test_support
