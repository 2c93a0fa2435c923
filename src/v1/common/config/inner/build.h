// The server stage of a version 1 target: builds the settings core of the
// carried version 1 server code from the migrated settings in the target's
// registry, proving that they load, and keeps it in the target's server
// cell for the steps that follow.
//
// Every reader records its problems in one start-up context. When a store
// failure was recorded, the build fails with the error
//   "the migrated v1 settings do not load: " ENTRY ("; " ENTRY)*
// listing every issue in its debug form (store/registry/bootstrap.h);
// otherwise issues and warnings are dropped and the server is kept. A node
// id above 511, a clock before the id epoch and TLS client configurations
// that cannot be built fail the build too (the process is never ended).
//
// A second call after a successful build returns at once, reading nothing.
#pragma once

#include <expected>
#include <mutex>
#include <optional>
#include <string>

#include "v1/common/server.h"
#include "v1/store/registry/bootstrap.h"
#include "v1/store/registry/registry.h"

namespace v1::common::config::inner {

// The target's set-once server cell; safe to use from several tasks.
class ServerCell {
 public:
  std::optional<Server> get() const {
    std::lock_guard lock(mutex_);
    return server_;
  }
  // Stores `server` unless the cell is already set; false then.
  bool set(Server server) {
    std::lock_guard lock(mutex_);
    if (server_) return false;
    server_ = std::move(server);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<Server> server_;
};

// Why the settings core did not build. Every such failure ends the run: the
// version 1 target reports it as a fatal error.
struct BuildError {
  std::string message;
  friend bool operator==(const BuildError&, const BuildError&) = default;
};

// `filter`: the target's object filter, or none for the default (no object
// is treated as absent, no path rewritten).
std::expected<void, BuildError> build(const v1::store::Registry& registry,
                                        const v1::store::registry::Bootstrap::Filter& filter, ServerCell& cell);

}  // namespace v1::common::config::inner
