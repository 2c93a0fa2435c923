// A version 1 store over an SQLite target whose back end counts the chunks
// it writes, for tests of how operations cut their batches.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <utility>

#include "target_v1/sqlite_target.h"
#include "v1/store/backend.h"

namespace target_v1::test_support {

// Passes every call to the SQLite back end and counts the chunks written.
class CountingBackend final : public v1::store::Backend {
 public:
  explicit CountingBackend(std::shared_ptr<v1::store::Backend> inner) : inner_(std::move(inner)) {}
  v1::store::StoreKind kind() const override { return inner_->kind(); }
  v1::store::Result<bool> get(uint8_t s, v1::store::ByteView k, const v1::store::ValueFn& f) override {
    return inner_->get(s, k, f);
  }
  v1::store::Result<bool> exists(uint8_t s, v1::store::ByteView k) override { return inner_->exists(s, k); }
  v1::store::Result<int64_t> get_counter(uint8_t s, v1::store::ByteView k) override {
    return inner_->get_counter(s, k);
  }
  v1::store::Result<void> delete_range(uint8_t s, v1::store::ByteView from, v1::store::ByteView to) override {
    return inner_->delete_range(s, from, to);
  }
  v1::store::Result<void> iterate(const v1::store::IterateParams& p, const v1::store::ScanFn& fn) override {
    return inner_->iterate(p, fn);
  }
  v1::store::Result<void> write(const v1::store::BatchChunk& chunk, v1::store::AssignedIds& ids) override {
    ++writes;
    return inner_->write(chunk, ids);
  }
  std::atomic<int> writes{0};

 private:
  std::shared_ptr<v1::store::Backend> inner_;
};

inline std::pair<v1::store::Store, std::shared_ptr<CountingBackend>> counting_store(const std::filesystem::path& path) {
  auto inner = store_with_tables(path);
  auto counting = std::make_shared<CountingBackend>(inner.backend());
  return {v1::store::Store(counting), counting};
}

}  // namespace target_v1::test_support
