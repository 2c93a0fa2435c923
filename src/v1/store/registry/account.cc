#include "v1/store/registry/account.h"

#include "platform/json/json.h"
#include "v1/types/id.h"

namespace v1::store::registry {

std::optional<uint64_t> object_account_id(const v1::registry::Object& object) {
  // Only the kinds that belong to an account (flag 0x04) and tasks carry the
  // owner; every other kind, Account itself included, has none.
  constexpr uint16_t kTask = 109;
  const v1::registry::ObjectType kind = object.object_type();
  if (!kind.has_flag(v1::registry::ObjectType::PER_ACCOUNT) && kind.id() != kTask) return std::nullopt;
  const platform::json::Json json = object.serialize();
  if (!json.is_object()) return std::nullopt;
  const platform::json::Json* member = platform::json::find(json, "accountId");
  if (member == nullptr) return std::nullopt;
  if (member->is_number_unsigned()) return member->get<uint64_t>();
  if (!member->is_string()) return std::nullopt;
  auto id = v1::types::Id::from_base32(member->get<std::string>());
  if (!id) return std::nullopt;
  return id->value();
}

}  // namespace v1::store::registry
