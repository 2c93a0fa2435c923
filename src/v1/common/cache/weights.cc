// The weights the principal cache counts its records in (bytes, estimated).
#include <cstring>

#include "v1/common/cache/cached_domain.h"
#include "v1/common/cache/cached_principal.h"

namespace v1::common::cache {
namespace {

std::uint64_t weigh_expression(const expr::Expression& e) { return e.items.size() * sizeof(expr::ExpressionItem); }

}  // namespace

std::uint64_t weigh_domain(const CachedDomain& domain) {
  std::uint64_t w = sizeof(CachedDomain);
  for (const auto& name : domain.names) w += sizeof(std::string) + name.size();
  if (domain.catch_all) w += domain.catch_all->size();
  if (domain.custom_rule) {
    const expr::IfBlock& rule = *domain.custom_rule;
    w += sizeof(expr::IfBlock) + weigh_expression(rule.default_expression);
    for (const auto& [condition, result] : rule.conditions) {
      w += sizeof(std::pair<expr::Expression, expr::Expression>) + weigh_expression(condition) + weigh_expression(result);
    }
  }
  return w;
}

std::uint64_t principal_weight(const CachedPrincipal& p) {
  std::uint64_t w = sizeof(CachedPrincipal) + p.name.size();
  if (p.description) w += p.description->size();
  w += 4 * p.member_of.size();
  for (const auto& address : p.addresses) {
    w += sizeof(PrincipalAddress);
    if (!address.is_inline()) w += address.local_part().size();
  }
  if (p.extras) {
    w += sizeof(PrincipalExtras);
    if (p.extras->encryption) w += sizeof(EncryptionParams);
  }
  return w;
}

PrincipalAddress::PrincipalAddress(std::string_view local_part, std::uint32_t domain_id)
    : length_(static_cast<std::uint32_t>(local_part.size())), domain_id_(domain_id) {
  if (local_part.size() <= kInline) {
    std::memcpy(inline_.data(), local_part.data(), local_part.size());
  } else {
    heap_ = std::make_unique<char[]>(local_part.size());
    std::memcpy(heap_.get(), local_part.data(), local_part.size());
  }
}

PrincipalAddress::PrincipalAddress(const PrincipalAddress& other) : PrincipalAddress(other.local_part(), other.domain_id_) {}

PrincipalAddress& PrincipalAddress::operator=(const PrincipalAddress& other) {
  if (this != &other) *this = PrincipalAddress(other);
  return *this;
}

std::string_view PrincipalAddress::local_part() const {
  return heap_ ? std::string_view(heap_.get(), length_) : std::string_view(inline_.data(), length_);
}

}  // namespace v1::common::cache
