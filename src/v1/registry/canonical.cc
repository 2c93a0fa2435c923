#include "v1/registry/canonical.h"

#include <string>

namespace v1::registry::json {

namespace {

// The record's name, and "/" and its id when it has one.
std::string designation(const Record& record) {
  std::string out = record.kind;
  if (record.id) out += "/" + std::to_string(*record.id);
  return out;
}

// The `blobId` field of a structure, when it has one.
const desc::FieldDesc* blob_field(const desc::StructDesc& s) {
  for (const auto& f : s.fields)
    if (f.name == "blobId" && f.type->code == desc::TypeCode::Blob) return &f;
  return nullptr;
}

}  // namespace

CanonicalError invalid_v1_data(std::string_view detail) {
  return CanonicalError::account("invalid v1 data: " + std::string(detail));
}
CanonicalError email_truncated_headers(std::uint32_t document_id) {
  return invalid_v1_data("email " + std::to_string(document_id) + " has truncated headers");
}
CanonicalError vcard_not_written() { return invalid_v1_data("vCard could not be written"); }
CanonicalError unknown_time_zone_id(std::uint16_t id) {
  return invalid_v1_data("unknown time zone id " + std::to_string(id));
}
CanonicalError no_v016_equivalent(std::string_view feature) {
  return CanonicalError::account("no v0.16 equivalent: " + std::string(feature));
}

std::optional<ObjectType> resolve_kind(std::string_view name) {
  return ObjectType::parse(strip_kind_prefix(name));
}

std::expected<Record, CanonicalError> canonicalize_object(Record record) {
  auto kind = resolve_kind(record.kind);
  if (!kind) return std::unexpected(CanonicalError::fatal("unknown v1 registry object " + record.kind));
  auto object = deserialize_object(*kind, record.body);
  if (!object)
    return std::unexpected(invalid_v1_data(designation(record) + ": not a valid v1 object: " + object.error().text()));
  Record out;
  out.kind = "x:" + std::string(kind->as_str());
  out.id = record.id;
  if (const auto hook = object->descriptor().derived_id) {
    if (auto derived = hook(object->record())) out.id = derived;
  }
  out.body = object->serialize();
  return out;
}

std::optional<std::array<std::uint8_t, 32>> object_blob_hash(std::string_view kind_name, const platform::json::Json& value) {
  auto kind = resolve_kind(kind_name);
  if (!kind || (kind->as_str() != "ArchivedItem" && kind->as_str() != "SpamTrainingSample")) return std::nullopt;
  auto object = deserialize_object(*kind, value);
  if (!object) return std::nullopt;
  const desc::TypeDesc& t = *object->descriptor().type;
  void* record_ptr = object->record();
  const desc::StructDesc* body = t.structure;
  if (t.code == desc::TypeCode::Union) {
    const auto& variant = t.union_->variants[*t.union_->tag(record_ptr)];
    body = variant.body;
    record_ptr = variant.addr ? variant.addr(record_ptr) : nullptr;
    if (record_ptr == nullptr) body = nullptr;
  }
  if (body == nullptr) return std::nullopt;
  const desc::FieldDesc* field = blob_field(*body);
  if (field == nullptr) return std::nullopt;
  return static_cast<const types::BlobId*>(field->addr(record_ptr))->hash;
}

}  // namespace v1::registry::json
