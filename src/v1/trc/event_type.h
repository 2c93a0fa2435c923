// EventType: what a version 1 event or error is about, as its category and
// its global id (the stored code, unique across categories, below
// kEventIdSlots). Each event has a dotted name ("store.data-corruption"), a
// one-line description and a default level. Built from a category
// enumeration value (StoreEvent::DataCorruption) or by the lookups, which
// give none, never a wrong event, for anything unknown. The class is
// generic/trc/basic_event_type.h over the version 1 ids; the names, levels and
// descriptions are in event_table.cc.
#pragma once

#include <cstdint>

#include "generic/trc/basic_event_type.h"
#include "v1/trc/event_ids.h"
#include "v1/trc/level.h"

namespace v1::trc {

using generic::trc::DiagWriter;

// The version's ids, and its event table (event_table.cc).
struct EventVocabulary : generic::trc::EventIds<Level, Category, CategoryOf, kEventIdSlots> {
  struct Table;
};

using EventType = generic::trc::BasicEventType<EventVocabulary>;

// The diagnostic form of a value of a category's own enumeration
// (StoreEvent::DataCorruption): the event identifier alone.
template <CategoryEvent E>
void diag(DiagWriter& w, E event) {
  EventType(event).diag_event(w);
}

}  // namespace v1::trc

extern template class generic::trc::BasicEventType<v1::trc::EventVocabulary>;
