// A version 1 back end that passes every call to another one. Test doubles
// derive from it and override only the call they count, slow down or fail.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "v1/store/backend.h"

namespace support {

class ForwardingBackend : public v1::store::Backend {
 public:
  explicit ForwardingBackend(std::shared_ptr<v1::store::Backend> inner) : inner_(std::move(inner)) {}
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
    return inner_->write(chunk, ids);
  }

 protected:
  v1::store::Backend& inner() { return *inner_; }

 private:
  std::shared_ptr<v1::store::Backend> inner_;
};

}  // namespace support
