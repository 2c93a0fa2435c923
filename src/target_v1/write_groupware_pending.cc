// The groupware writers still to come:
// each fails the call, so no batch of their collections is recorded as
// written.
#include <string>

#include "target_v1/write_context.h"

namespace target_v1 {
namespace {

model::Result<void> groupware_writer_pending(model::Collection collection) {
  return std::unexpected(model::Error::fatal("writing v1 " + std::string(model::collection_name(collection)) +
                                             " objects is not yet available"));
}

}  // namespace

namespace groupware {

model::Result<void> write_calendar_events(writer::WriteContext&, const std::vector<model::SourceObject>&) {
  return groupware_writer_pending(model::Collection::CalendarEvent);
}

}  // namespace groupware
}  // namespace target_v1
