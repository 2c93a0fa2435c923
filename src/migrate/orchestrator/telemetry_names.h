// The event-type and metric-type names of a telemetry record, rewritten to
// the target version's names before the record is written or compared.
//
// The walk, depth first in document order (an array by its elements, an
// object by its member values in name order):
//   metric      its "metric" (enumeration "MetricType")
//   span        each event of "events": its "event" (enumeration
//               "EventType"), then the values of its "keyValues"
//   key values  each entry's "value", walked as a trace value
//   trace value "@type" "List": each item of "value"; "@type" "Event": its
//               "event", then the key values of its "value"; any other
//               type holds no names
// Parts of another shape are passed over. A name without a rule stays;
// a rule with target names rewrites it to the first; a rule without target
// names (no equivalent) ends the walk with that name, leaving the names
// after it as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/rule_set.h"
#include "model/global.h"
#include "model/report_item.h"
#include "platform/json/json.h"

namespace migrate::orchestrator::global {

// The enumeration value rules of one direction: enumeration name -> value
// name -> rule.
using EnumRules = mapping::NameMap<mapping::NameMap<mapping::EnumValueRule>>;

// True when the record stays in the page (its names rewritten). Otherwise
// appends the warning item "the {metric type|event type} {name} has no v1
// equivalent; the {metric|span} was not copied" (skipped, about the named
// object "metric" or "span" with the record's id) and answers false.
bool translate_telemetry_item(const EnumRules& rules, std::vector<model::ReportItem>& items,
                              model::TelemetryRecord& item);

// The member `member` of `value` (an object) under the rules of
// `enumeration`: rewritten, or left; the name when it has no equivalent.
std::optional<std::string> translate_enum_member(const EnumRules& rules, std::string_view enumeration,
                                                 platform::json::Json& value, std::string_view member);
// The first name without equivalent in key-value entries / a trace value
// (either may be absent).
std::optional<std::string> translate_key_values(const EnumRules& rules, platform::json::Json* key_values);
std::optional<std::string> translate_trace_value(const EnumRules& rules, platform::json::Json* value);

}  // namespace migrate::orchestrator::global
