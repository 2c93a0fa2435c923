// CachedDomain: the shared, read-only record of one mail domain, built from
// its Domain object and kept in the domains cache under the domain id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "v1/common/expr/if_block.h"

namespace v1::common::cache {

struct CachedDomain {
  static constexpr std::uint8_t ALLOW_RELAYING = 1;
  static constexpr std::uint8_t SUB_ADDRESSING = 2;
  static constexpr std::uint8_t ALLOW_SCIM_PROVISIONING = 4;

  std::optional<std::uint32_t> directory_id;
  std::optional<std::uint32_t> tenant_id;
  std::vector<std::string> names;  // the domain's name first, then its aliases; never empty
  std::optional<std::string> catch_all;
  std::optional<expr::IfBlock> custom_rule;
  std::uint32_t id = 0;
  std::uint8_t flags = 0;
};

// The estimated memory of a record: its fixed size, each name (a text
// handle and its bytes), the catch-all's bytes and the compiled rule.
std::uint64_t weigh_domain(const CachedDomain& domain);

}  // namespace v1::common::cache
