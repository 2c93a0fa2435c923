// WebDAV dead properties as verification compares them. Both store versions
// keep them as a list of XML events but write them differently (namespace
// declarations, attribute order and quoting, character references, blank
// text between elements, order of the properties), so the comparison brings
// both lists to one canonical form first. Also the removal of what a copy
// reported dropping (one property, one attribute, all of them).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/dead_property_event.h"
#include "state/report.h"

namespace migrate::orchestrator::verify {

using DeadEvent = model::DeadPropertyEvent;

struct CanonicalDeadEvent {
  DeadEvent::Kind kind = DeadEvent::Kind::End;
  std::string ns;
  // Start: the element name; Text: the text.
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  friend bool operator==(const CanonicalDeadEvent&, const CanonicalDeadEvent&) = default;
};

// The (name, value) pairs of an attribute text, sorted by name then value;
// values are taken as written between double quotes.
std::vector<std::pair<std::string, std::string>> parse_xml_attributes(std::string_view text);

// The text with the references &lt; &gt; &amp; &quot; &apos; and numeric
// references replaced; any other reference (or one naming a surrogate or a
// value above U+10FFFF) stays as written.
std::string decode_xml_entities(std::string_view text);

// Element starts take the namespace in force ("xmlns" is not listed as an
// attribute), "xml:" is stripped from attribute names, attribute values are
// decoded and sorted; blank text is dropped.
std::vector<CanonicalDeadEvent> canonical_dead_properties(const std::vector<DeadEvent>& events);

// Equal as stored, or equal in canonical form, or equal after the top-level
// properties of both canonical lists are put in (namespace, name) order.
bool same_dead_properties(const std::vector<DeadEvent>& a, const std::vector<DeadEvent>& b);

// Applies a DeadProperty, DeadAttribute or DeadProperties explanation to the
// list; other explanations leave it unchanged.
void explain_dead_properties(std::vector<DeadEvent>& events, const model::Explanation& explanation);

}  // namespace migrate::orchestrator::verify
