#include "target_v1/dead/dead_properties.h"

#include <fmt/format.h>

#include <utility>

#include "adapter_v1/store_error.h"
#include "platform/try.h"
#include "target_v1/dead/dead_property_parser.h"
#include "v1/common/cache/cached_principal.h"
#include "v1/common/core.h"
#include "v1/common/storage/metadata.h"
#include "v1/common/storage/metadata/dead_property.h"
#include "v1/types/metadata/metadata_entries.h"

namespace target_v1::dead {
namespace {

using v1::types::metadata::MetadataEntries;
using v1::types::metadata::MetadataKey;

// {namespace}name; nothing between the braces without a namespace.
std::string clark_name(const std::string& name, const std::optional<std::string>& ns) {
  return "{" + ns.value_or("") + "}" + name;
}

void push_dead_warning(std::vector<model::ReportItem>& reports, const DeadPropertyObject& object,
                       std::string message, model::Explanation explains) {
  model::ReportItem item;
  item.message = std::move(message);
  item.explanation = std::move(explains);
  item.object = model::ReportObject::document(object.collection, object.document_id);
  item.category = model::ReportCategory::Dropped;
  item.severity = model::Severity::Warning;
  reports.push_back(std::move(item));
}

// The stored container, read when the writer found the object in the target.
model::Result<std::optional<v1::store::VersionedBytes>> read_stored_container(const MetadataTarget& target,
                                                                              const DeadPropertyObject& object) {
  if (!object.existing) return std::nullopt;
  const v1::store::ValueKey key{object.account_id, static_cast<uint8_t>(object.collection), object.document_id,
                                v1::common::storage::kMetadataClass};
  auto stored = target.store.get_versioned_bytes(key);
  if (!stored) {
    return std::unexpected(adapter_v1::from_v1_store(std::move(stored.error())
                                                    .caused_by(TW_TRC_LOCATION)
                                                    .ctx(v1::trc::Key::AccountId, v1::trc::Value::uint(object.account_id))
                                                    .ctx(v1::trc::Key::DocumentId,
                                                         v1::trc::Value::uint(object.document_id))));
  }
  return std::move(*stored);
}

// The summary bits of an encoded container holding only dead properties.
uint8_t summary_bits(const std::vector<uint8_t>& encoded, uint8_t kinds) {
  uint8_t summary = kinds & 0x1;
  if ((kinds & 0x2) == 0) return summary;
  v1::common::storage::metadata::DeadPropertyReader reader{v1::utils::codec::ByteCursor(encoded)};
  while (auto item = reader.next()) {
    summary |= item->ns && *item->ns == "DAV:" && item->name == "displayname" ? 0x4 : 0x2;
  }
  return summary;
}

// Puts every parsed property (and the display name) into `entries`,
// reporting what stays out.
void fill_container(MetadataEntries& entries, const MetadataLimits& limits, const DeadPropertyObject& object,
                    std::vector<model::ReportItem>& reports) {
  namespace storage_md = v1::common::storage::metadata;
  for (DeadProperty& property : parse_dead_properties(object.events)) {
    const std::string clark = clark_name(property.name, property.ns);
    for (const std::string& attribute : property.dropped) {
      push_dead_warning(reports, object,
                        fmt::format("dead property {}: attribute {} was dropped, v0.16 did not store the namespace "
                                    "of its prefix",
                                    clark, attribute),
                        model::Explanation::dead_attribute(clark, attribute));
    }
    const storage_md::DeadPropertyValue value{std::move(property.lang), std::move(property.attributes),
                                              std::move(property.children)};
    auto size = storage_md::check_dead_property(entries, property.name, property.ns, value);
    if (!size) {
      push_dead_warning(reports, object,
                        fmt::format("dead property {} is not valid v1 metadata: {}", clark,
                                    v1::types::metadata::message(size.error())),
                        model::Explanation::with_text(model::Explanation::Kind::DeadProperty, clark));
    } else if (*size > limits.max_entry_size) {
      entries.remove(MetadataKey::dead_property(property.name, property.ns));
      push_dead_warning(reports, object,
                        fmt::format("dead property {} has {} bytes, above the v1 limit (raise "
                                    "Metadata.maxEntrySize to keep it)",
                                    clark, *size),
                        model::Explanation::with_text(model::Explanation::Kind::DeadProperty, clark));
    }
  }
  if (object.display_name) {
    storage_md::DeadPropertyValue value;
    value.children.push_back(v1::types::metadata::XmlNode{*object.display_name});
    auto size = storage_md::check_dead_property(entries, "displayname", std::string("DAV:"), value);
    if (!size) {
      push_dead_warning(reports, object,
                        fmt::format("display name is not valid v1 metadata: {}",
                                    v1::types::metadata::message(size.error())),
                        model::Explanation::simple(model::Explanation::Kind::DisplayName));
    }
  }
}

}  // namespace

MetadataTarget MetadataTarget::of(const v1::common::Server& server, v1::store::Store store) {
  MetadataTarget target;
  target.store = std::move(store);
  if (server.core) target.limits = MetadataLimits::of(server.core->metadata);
  target.principal = [server](uint32_t account_id) -> std::expected<PrincipalIds, v1::trc::Error> {
    auto principal = server.principal(account_id);
    if (!principal) return std::unexpected(std::move(principal.error()));
    return PrincipalIds{(*principal)->id, (*principal)->tenant_id};
  };
  return target;
}

std::string LimitError::debug_text() const {
  return kind == Kind::Entries ? fmt::format("Entries {{ count: {}, max: {} }}", count, max)
                               : fmt::format("ContainerSize {{ size: {}, max: {} }}", count, max);
}

model::Result<MetadataPlan> convert_dead_properties(const MetadataTarget& target, const DeadPropertyObject& object,
                                                    std::vector<model::ReportItem>& reports) {
  TW_TRY(auto stored, read_stored_container(target, object));
  MetadataPlan plan;
  plan.collection = object.collection;
  if (object.events.empty() && !object.display_name && !stored) return plan;

  MetadataEntries entries;
  fill_container(entries, target.limits, object, reports);

  std::optional<std::vector<uint8_t>> encoded;
  if (entries.size() > 0) {
    std::optional<LimitError> limit;
    std::vector<uint8_t> bytes = entries.serialize();
    if (entries.size() > target.limits.max_entries) {
      limit = LimitError{LimitError::Kind::Entries, entries.size(), target.limits.max_entries};
    } else if (bytes.size() > target.limits.max_size) {
      limit = LimitError{LimitError::Kind::ContainerSize, bytes.size(), target.limits.max_size};
    }
    if (limit) {
      push_dead_warning(reports, object,
                        "dead properties exceed the v1 container limits and were dropped (raise the Metadata "
                        "limits to keep them): " +
                            limit->debug_text(),
                        model::Explanation::simple(model::Explanation::Kind::DeadProperties));
    } else {
      encoded = std::move(bytes);
    }
  }

  if (encoded) {
    plan.kinds = (*encoded)[1];
    plan.summary = summary_bits(*encoded, plan.kinds);
  }
  if (stored) {
    plan.previous_present = true;
    plan.previous_size = stored->stored_len;
    plan.previous_check = stored->check;
    plan.previous_kinds = stored->content.size() > 1 ? stored->content[1] : 0;
  }
  if (!encoded && !stored) {
    plan.outcome = MetadataPlan::Unchanged;
    return plan;
  }
  if (encoded && stored && *encoded == stored->content) {
    plan.outcome = MetadataPlan::Unchanged;
    return plan;
  }
  if (encoded) {
    plan.outcome = MetadataPlan::Store;
    plan.container_entries = entries.size();
    plan.container_kinds = plan.kinds;
    plan.container = std::move(*encoded);
  } else {
    plan.outcome = MetadataPlan::Delete;
  }
  auto principal = target.principal(object.account_id);
  if (!principal) return std::unexpected(adapter_v1::from_v1_store(std::move(principal.error())));
  plan.principal_id = principal->id;
  plan.tenant = principal->tenant;
  return plan;
}

}  // namespace target_v1::dead
