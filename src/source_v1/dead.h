// WebDAV dead properties of a v1 document (its metadata container, 'p'
// account 0x0E 0x00 collection document) as the flat event list of
// version 0.16: per property a start event (the name and its attribute
// text), the events of its children depth first, and an end event.
//
// Attribute text: items name="value" separated by single spaces, written as
// stored (no escaping): xmlns for a namespace, xml:lang (top element only),
// then the attributes in order; none when there is no item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/collection.h"
#include "model/report_item.h"
#include "model/dead_property_event.h"
#include "model/result.h"
#include "v1/store/store.h"
#include "v1/types/metadata/dead_property.h"

namespace source_v1::dead {

// The event form both versions share.
using DeadPropertyEvent = model::DeadPropertyEvent;

std::optional<std::string> attribute_text(std::optional<std::string_view> ns, std::optional<std::string_view> lang,
                                          const std::vector<v1::types::metadata::XmlAttributeView>& attributes);

// Appends the events of `children` (text nodes, elements with their own
// children), depth first.
void push_element_events(std::vector<DeadPropertyEvent>& events,
                         const std::vector<v1::types::metadata::XmlNodeView>& children);

// "{" namespace "}" name, an absent namespace written as nothing.
std::string qualified_name(std::optional<std::string_view> ns, std::string_view name);

struct DeadProperties {
  std::vector<DeadPropertyEvent> events;
  std::optional<std::string> display_name;
  friend bool operator==(const DeadProperties&, const DeadProperties&) = default;
};

// The dead properties of a document whose flags byte has bit 0x02 (none
// read otherwise). With `keep_display_name` false, "DAV:" displayname is
// taken out as the display name (the last one wins; none when its text
// cannot be read). A property value that is not an element tree is the
// account error "invalid v1 data: dead property {qualified name} of
// document {id}".
model::Result<DeadProperties> read_dead_properties(const v1::store::Store& store, uint32_t account_id,
                                                   model::Collection collection, uint32_t document_id,
                                                   uint8_t flags, bool keep_display_name);

// The same for the record decoder: an account or batch-too-large error
// becomes a skipped report item ("cannot read the v1 object: {message}")
// and none; other errors are returned.
model::Result<std::optional<DeadProperties>> dead_properties(const v1::store::Store& store, uint32_t account_id,
                                                             model::Collection collection, uint32_t document_id,
                                                             uint8_t flags, bool keep_display_name,
                                                             std::vector<model::ReportItem>& items);

}  // namespace source_v1::dead
