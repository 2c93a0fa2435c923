#include "source_v1/dead.h"

#include "adapter_v1/store_error.h"
#include "source_v1/records.h"
#include "v1/common/storage/metadata.h"
#include "v1/common/storage/metadata/dead_property.h"
#include "v1/store/archive.h"
#include "v1/types/metadata/dead_property_read.h"

namespace source_v1::dead {
namespace {

namespace tm = v1::types::metadata;

constexpr uint8_t kHasDeadProperties = 0x02;

void append_attribute_item(std::string& text, std::string_view name, std::string_view value) {
  if (!text.empty()) text.push_back(' ');
  text.append(name);
  text.append("=\"");
  text.append(value);
  text.push_back('"');
}

// The unpacked metadata container; none when the document has none.
v1::store::Result<std::optional<v1::store::Bytes>> read_metadata_container(const v1::store::Store& store,
                                                                         uint32_t account_id, uint8_t collection,
                                                                         uint32_t document_id) {
  const v1::store::ValueKey key{account_id, collection, document_id, v1::common::storage::kMetadataClass};
  return store.get_value<v1::store::Bytes>(
      key, [](v1::store::ByteView stored_key, v1::store::ByteView stored) -> v1::store::Result<v1::store::Bytes> {
        auto archive = v1::store::Archive::unpack(stored);
        if (!archive) return std::unexpected(std::move(archive.error()));
        const v1::store::Bytes& body = archive->payload;
        v1::utils::codec::ByteCursor count(body.data(), body.size());
        bool ok = body.size() >= 3 && body[0] == 1 && body[1] <= 7;
        if (ok) {
          count = count.subspan(2);
          auto n = v1::utils::codec::leb128_read(count);
          ok = n && *n <= body.size();
        }
        if (!ok) {
          return std::unexpected(v1::store::with_value(
              v1::store::with_key(v1::store::Error(v1::trc::StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION),
                                  stored_key),
              stored));
        }
        return body;
      });
}

}  // namespace

std::optional<std::string> attribute_text(std::optional<std::string_view> ns, std::optional<std::string_view> lang,
                                          const std::vector<tm::XmlAttributeView>& attributes) {
  std::string text;
  bool any = false;
  if (ns) {
    append_attribute_item(text, "xmlns", *ns);
    any = true;
  }
  if (lang) {
    append_attribute_item(text, "xml:lang", *lang);
    any = true;
  }
  for (const auto& a : attributes) {
    append_attribute_item(text, a.name, a.value);
    any = true;
  }
  if (!any) return std::nullopt;
  return text;
}

void push_element_events(std::vector<DeadPropertyEvent>& events, const std::vector<tm::XmlNodeView>& children) {
  for (const auto& child : children) {
    if (const auto* text = std::get_if<std::string_view>(&child.node)) {
      events.push_back({DeadPropertyEvent::Kind::Text, std::string(*text), std::nullopt});
      continue;
    }
    const auto& element = std::get<tm::BasicXmlElement<std::string_view>>(child.node);
    events.push_back({DeadPropertyEvent::Kind::Start, std::string(element.name),
                      attribute_text(element.ns, std::nullopt, element.attributes)});
    push_element_events(events, element.children);
    events.push_back({DeadPropertyEvent::Kind::End, {}, std::nullopt});
  }
}

std::string qualified_name(std::optional<std::string_view> ns, std::string_view name) {
  std::string out = "{";
  if (ns) out.append(*ns);
  out.push_back('}');
  out.append(name);
  return out;
}

model::Result<DeadProperties> read_dead_properties(const v1::store::Store& store, uint32_t account_id,
                                                   model::Collection collection, uint32_t document_id,
                                                   uint8_t flags, bool keep_display_name) {
  DeadProperties out;
  if ((flags & kHasDeadProperties) == 0) return out;
  auto container = read_metadata_container(store, account_id, static_cast<uint8_t>(collection), document_id);
  if (!container) return std::unexpected(adapter_v1::from_v1_trc(std::move(container.error())));
  if (!*container) return out;
  const v1::store::Bytes& body = **container;
  v1::common::storage::metadata::DeadPropertyReader reader(v1::utils::codec::ByteCursor(body.data(), body.size()));
  while (auto item = reader.next()) {
    if (!keep_display_name && item->ns == std::string_view("DAV:") && item->name == "displayname") {
      auto text = tm::dead_property_text(item->value);
      if (!text) {
        out.display_name.reset();
      } else {
        out.display_name = std::visit([](const auto& t) { return std::string(t); }, *text);
      }
      continue;
    }
    auto tree = tm::decode_dead_property(item->value);
    if (!tree) {
      return std::unexpected(records::invalid_data("dead property " + qualified_name(item->ns, item->name) +
                                                   " of document " + std::to_string(document_id)));
    }
    out.events.push_back({DeadPropertyEvent::Kind::Start, std::string(item->name),
                          attribute_text(item->ns, tree->lang, tree->attributes)});
    push_element_events(out.events, tree->children);
    out.events.push_back({DeadPropertyEvent::Kind::End, {}, std::nullopt});
  }
  return out;
}

model::Result<std::optional<DeadProperties>> dead_properties(const v1::store::Store& store, uint32_t account_id,
                                                             model::Collection collection, uint32_t document_id,
                                                             uint8_t flags, bool keep_display_name,
                                                             std::vector<model::ReportItem>& items) {
  auto read = read_dead_properties(store, account_id, collection, document_id, flags, keep_display_name);
  if (read) return std::optional<DeadProperties>(std::move(*read));
  model::Error e = std::move(read.error());
  if (e.error_class() != model::ErrorClass::Account && e.error_class() != model::ErrorClass::BatchTooLarge) {
    return std::unexpected(std::move(e));
  }
  items.push_back(records::skipped_record_item(collection, document_id, e));
  return std::optional<DeadProperties>{};
}

}  // namespace source_v1::dead
