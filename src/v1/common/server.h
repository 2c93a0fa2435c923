// The settings core of the carried version 1 server code, as the target's
// server stage builds it from the migrated settings: a pair of shared
// handles, the runtime state and the settings core, and the account and
// domain lookups the target's writers use.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

#include "v1/trc/error.h"

namespace v1::common::cache {
struct CachedPrincipal;
struct CachedDomain;
}  // namespace v1::common::cache

namespace v1::common {

struct Inner;  // the runtime state (inner.h)
struct Core;   // the settings core, one member per settings area (core.h)

struct Server {
  std::shared_ptr<Inner> inner;
  std::shared_ptr<Core> core;

  // The account through the accounts cache: nothing when no such account
  // exists. Concurrent misses of one account load it once.
  std::expected<std::optional<std::shared_ptr<const cache::CachedPrincipal>>, trc::Error> try_principal(
      std::uint32_t account_id) const;
  // The account, the recovery administrator for its reserved id, or the
  // auth.error "Account not found.".
  std::expected<std::shared_ptr<const cache::CachedPrincipal>, trc::Error> principal(std::uint32_t account_id) const;
  // The domain of that id through the domain cache; nothing when absent.
  std::expected<std::optional<std::shared_ptr<const cache::CachedDomain>>, trc::Error> domain(
      std::uint32_t domain_id) const;
  // The domain of that name or alias (any case); nothing when absent or
  // when the name cannot be converted to ASCII.
  std::expected<std::optional<std::shared_ptr<const cache::CachedDomain>>, trc::Error> domain_by_name(
      std::string_view name) const;
};

}  // namespace v1::common
