// The runtime state of the carried version 1 server code: the cache set and
// what the settings core build prepares, with the current settings core.
#pragma once

#include <atomic>
#include <memory>

#include "v1/common/cache/caches.h"
#include "v1/common/server.h"

namespace v1::common {

struct Inner {
  // The cache set, with the swap tier (cache::Caches::build).
  cache::Caches caches;

  // The members the settings core build prepares (web applications, blocked
  // addresses, identifier generator, fallback certificate, TLS client
  // configurations, lookup stores, channels) follow here.

  // The current settings core; readers take a counted reference.
  std::shared_ptr<const Core> current_core() const { return std::atomic_load(&core_); }
  void swap_core(std::shared_ptr<const Core> core) { std::atomic_store(&core_, std::move(core)); }

 private:
  std::shared_ptr<const Core> core_;
};

}  // namespace v1::common
