// The milter list of the version 0.16 SMTP session settings, read one entry
// at a time from the stored `MtaMilter` objects.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "generic/registry/types/values.h"
#include "v016/common/config/setting_errors.h"
#include "v016/common/expr/if_block.h"
#include "v016/registry/schema/mta_hooks.h"

namespace v016::common::config::smtp::session {

struct MilterObject {
  std::uint64_t id = 0;
  registry::schema::MtaMilter milter;
};

struct Milter {
  expr::IfBlock enable;
  std::vector<generic::registry::types::SocketAddr> addrs;  // in the resolver's order
  std::string hostname;
  std::uint64_t port = 0;
  std::set<std::uint16_t> stages;
  registry::schema::MtaMilter settings;  // the object as stored
};

// Turns "host:port" into socket addresses, or the resolver's message.
using Resolver =
    std::function<std::expected<std::vector<generic::registry::types::SocketAddr>, std::string>(const std::string&)>;

// The platform's blocking name resolution.
std::expected<std::vector<generic::registry::types::SocketAddr>, std::string> resolve_blocking(
    const std::string& address);

// Walks the milter objects in their stored order.
class MilterCursor {
 public:
  MilterCursor(std::span<const MilterObject> objects, Resolver resolver = resolve_blocking)
      : objects_(objects), resolver_(std::move(resolver)) {}

  // The next milter; a milter whose address does not resolve is recorded in
  // `errors` and skipped. Nothing at the end of the list.
  std::optional<Milter> next_milter(SettingErrors& errors);

 private:
  std::span<const MilterObject> objects_;
  std::size_t pos_ = 0;
  Resolver resolver_;
};

}  // namespace v016::common::config::smtp::session
