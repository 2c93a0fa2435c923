// The runtime state of the carried version 1 server code: the cache set and
// what the settings core build prepares, with the current settings core.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/http/tls.h"
#include "rt/channel.h"
#include "v1/common/cache/caches.h"
#include "v1/common/config/inner/blocked_ips.h"
#include "v1/common/config/inner/web_apps.h"
#include "v1/common/server.h"
#include "generic/tls/certified_key.h"
#include "v1/store/store.h"

namespace v1::common {

struct Inner {
  // The cache set, with the swap tier (cache::Caches::build).
  cache::Caches caches;

  // --- prepared by the settings core build (config::inner::build) ---

  // The web applications; replaced as a whole, readers keep the list they took.
  std::shared_ptr<const std::vector<config::inner::WebApplication>> web_applications() const {
    return std::atomic_load(&web_applications_);
  }
  void swap_web_applications(std::shared_ptr<const std::vector<config::inner::WebApplication>> apps) {
    std::atomic_store(&web_applications_, std::move(apps));
  }

  config::inner::BlockedAddresses blocked;

  // Time-based object ids: node id (0 to 511), epoch, running value.
  struct IdGenerator {
    std::uint16_t node_id = 0;
    std::uint64_t epoch_seconds = 1632280000;
    std::atomic<std::uint64_t> value{0};
  } id_generator;

  // Presented when no configured certificate matches; none when even the
  // "localhost" one could not be made.
  std::optional<generic::tls::CertifiedKey> fallback_certificate;

  // Client TLS: checking server certificates against the platform's roots,
  // and accepting any server certificate.
  std::shared_ptr<const platform::http::TlsClientConfig> tls_verified;
  std::shared_ptr<const platform::http::TlsClientConfig> tls_accept_any;

  // The named lookup stores; their reader is still to come (none until then).
  std::map<std::string, v1::store::Store> lookup_stores;

  // Messages of the server code's background tasks, which this program does
  // not run: the receiving ends are closed, so every send fails at once.
  struct BackgroundMessage {};
  std::optional<rt::Sender<BackgroundMessage>> channel_a, channel_b, channel_c;

  // A map shared by the server code's tasks: 256 shards, each with its own
  // lock and hash seeds.
  struct SharedMapShard {
    std::shared_mutex lock;
    std::array<std::uint64_t, 2> seeds{};
    std::unordered_map<std::uint64_t, std::uint64_t> values;
  };
  std::array<SharedMapShard, 256> shared_map;

  // The current settings core; readers take a counted reference.
  std::shared_ptr<const Core> current_core() const { return std::atomic_load(&core_); }
  void swap_core(std::shared_ptr<const Core> core) { std::atomic_store(&core_, std::move(core)); }

 private:
  std::shared_ptr<const Core> core_;
  std::shared_ptr<const std::vector<config::inner::WebApplication>> web_applications_;
};

}  // namespace v1::common
