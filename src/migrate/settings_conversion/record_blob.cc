#include "migrate/settings_conversion/record_blob.h"

#include <string>

#include "platform/json/json.h"
#include "v016/registry/object.h"
#include "v016/registry/object_type.h"
#include "v016/types/blob_id.h"

namespace migrate::settings_conversion {

std::optional<std::array<uint8_t, 32>> v016_record_blob(const model::RegistryObject& object) {
  auto kind = v016::registry::ObjectType::parse(v016::registry::strip_kind_prefix(object.kind));
  if (!kind || (kind->as_str() != "ArchivedItem" && kind->as_str() != "SpamTrainingSample")) return std::nullopt;
  auto typed = v016::registry::json::deserialize_object(*kind, object.body);
  if (!typed) return std::nullopt;
  // The typed object's JSON form carries its blob id as the id's text (the
  // body of a union kind is written beside its "@type").
  const auto json = std::move(*typed).to_value().to_json();
  if (!json.is_object() || !json.contains("blobId") || !json.at("blobId").is_string()) return std::nullopt;
  auto blob_id = v016::types::BlobId::from_base32(json.at("blobId").get<std::string>());
  if (!blob_id) return std::nullopt;
  return blob_id->hash;
}

}  // namespace migrate::settings_conversion
